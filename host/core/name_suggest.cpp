/*
 * Compares names without regard to case and picks the known name fewest edits away from a typed
 * one. The distance is filled in row by row, keeping only the three rows that a swap of neighbours
 * needs.
 */
#include "host/core/name_suggest.h"

#include <algorithm>
#include <cctype>

std::string name_lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, which a plain char above 127 may be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool name_equal_any_case(std::string_view a, std::string_view b) { return name_lower(a) == name_lower(b); }

size_t name_edit_distance(std::string_view a, std::string_view b) {
  // Rows i-2, i-1 and i of the table, for transpositions.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
      // A swap of neighbours counts as one edit: "guage" to "gauge" costs 1, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // Rotates the buffers: the finished row becomes previous, and the oldest is overwritten next.
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[b.size()];
}

std::string name_closest(std::string_view typed, const std::vector<std::string>& known) {
  std::string wanted = name_lower(typed);
  // One edit in three letters: "visble", "guage00", but not "paint" for "lint".
  size_t allowed = std::max<size_t>(1, wanted.size() / 3);
  std::string best;
  // Starting one past the limit lets the strict comparison accept up to the limit; on a tie the
  // earlier name stays.
  size_t best_distance = allowed + 1;
  for (const std::string& name : known)
    if (size_t d = name_edit_distance(wanted, name_lower(name)); d < best_distance) {
      best = name;
      best_distance = d;
    }
  return best;
}

std::string name_did_you_mean(std::string_view typed, const std::vector<std::string>& known) {
  std::string best = name_closest(typed, known);
  return best.empty() ? "" : " (did you mean \"" + best + "\"?)";
}
