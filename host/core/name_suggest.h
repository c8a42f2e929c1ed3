// "Did you mean": the known name closest to a mistyped one, for messages
// about names a user typed (INI keys, scenario fields, tokens, gauges).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// ASCII letters in lower case: names are compared in any case.
std::string name_lower(std::string_view text);
bool name_equal_any_case(std::string_view a, std::string_view b);

// Edits (insertions, deletions, substitutions, swaps of two neighbours)
// from one text to the other.
size_t name_edit_distance(std::string_view a, std::string_view b);

// The known name nearest `typed`, ignoring case, within one edit for every
// three letters typed; or an empty text. A longer name may be further off
// and still be the one meant ("backround_color").
std::string name_closest(std::string_view typed, const std::vector<std::string>& known);

// " (did you mean \"NAME\"?)", or empty when nothing is close.
std::string name_did_you_mean(std::string_view typed, const std::vector<std::string>& known);
