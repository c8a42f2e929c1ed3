/*
 * Plans how a path may be written, then writes by that plan. The check and the write share
 * output_target, so both refuse a path with the same message, and a failed write is reported in
 * that form too.
 */
#include "host/render/output_file.h"

#include "host/core/host_error.h"
#include "host/system/files.h"

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& what, const std::string& reason) {
  throw HOST_INPUT_ERROR(path + ": cannot write " + what + ": " + reason);
}

FILE_OUTPUT output_target(const std::string& path, const std::string& what) {
  if (path.empty()) throw HOST_INPUT_ERROR("cannot write " + what + " to an empty file name");
  FILE_OUTPUT target = file_output_plan(path);
  if (target.way == FILE_OUTPUT_WAY::REFUSED) refuse(path, what, target.reason);
  return target;
}

}  // namespace

void output_file_check(const std::string& path, const std::string& what) { output_target(path, what); }

void output_file_write(const std::string& path, std::string_view bytes, const std::string& what) {
  FILE_OUTPUT target = output_target(path, what);
  // An in-place write uses the path as given, a replacement the file the plan chose; either
  // returns an empty string on success.
  std::string failure = target.way == FILE_OUTPUT_WAY::IN_PLACE ? file_write_in_place(path, bytes)
                                                                 : file_replace(target.file, bytes);
  if (!failure.empty()) refuse(path, what, failure);
}
