// The live page's files, compiled into the program from host/live/page,
// with the script it shares with the replay page (host/report/page).
#pragma once

#include "host/report/page_files.h"

extern const std::span<const PAGE_FILE> LIVE_PAGE_FILES;
