#include "host/render/font_files.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "host/core/host_error.h"
#include "host/system/paths.h"


namespace fs = std::filesystem;

namespace {

struct FONT_FAMILY {
  const char* regular;
  const char* bold;
  std::vector<const char*> names;  // as a panel or a module may give them
};

// DejaVu Sans, first, is the face for any name not here.
const std::vector<FONT_FAMILY>& font_families() {
  static const std::vector<FONT_FAMILY> families = {
      {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", {"DejaVu Sans", "sans-serif", "sans", "Bitstream Vera Sans"}},
      {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
       {"DejaVu Sans Mono", "monospace", "mono", "Consolas", "Andale Mono", "Bitstream Vera Sans Mono"}},
      {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
       {"DejaVu Serif", "serif", "Georgia", "Cambria", "Garamond", "Palatino Linotype", "MS Serif",
        "Bitstream Vera Serif"}},
      {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", {"Liberation Mono", "Courier New", "Courier", "Cousine"}},
      {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", {"Liberation Sans", "Arial", "Helvetica", "Arimo"}},
      {"LiberationSansNarrow-Regular.ttf", "LiberationSansNarrow-Bold.ttf",
       {"Liberation Sans Narrow", "Arial Narrow"}},
      {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", {"Liberation Serif", "Times New Roman", "Times", "Tinos"}},
  };
  return families;
}

// Family names compare as fontconfig compares them: blanks and case aside.
std::string family_key(const std::string& name) {
  std::string key;
  for (char c : name)
    if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

std::string font_file_name(const std::string& family, uint32_t weight) {
  const std::string key = family_key(family);
  const FONT_FAMILY* chosen = &font_families().front();
  for (const FONT_FAMILY& f : font_families())
    for (const char* name : f.names)
      if (family_key(name) == key) chosen = &f;
  // Windows' bold is 700; fontconfig takes the bold face from halfway
  // between the two, 550.
  return weight >= 550 ? chosen->bold : chosen->regular;
}

std::vector<std::string> font_file_names() {
  std::vector<std::string> names;
  for (const FONT_FAMILY& f : font_families()) {
    names.push_back(f.regular);
    names.push_back(f.bold);
  }
  return names;
}

std::vector<fs::path> font_directories() {
  std::vector<fs::path> directories;
  if (fs::path program = path_of(executable_directory()); !program.empty()) {
    directories.push_back(program / "fonts");
    directories.push_back(program.parent_path() / "share" / "gaugehost" / "fonts");
  }
#if defined(GAUGEHOST_BUILD_FONTS)
  directories.push_back(GAUGEHOST_BUILD_FONTS);
#endif
  return directories;
}

std::vector<unsigned char> font_file_read(const std::string& name) {
  std::string looked;
  for (const fs::path& directory : font_directories()) {
    // Read here rather than opened by FreeType, whose file names are
    // narrow: on Windows a folder of any name must do.
    std::ifstream file(directory / path_of(name), std::ios::binary);
    if (file) {
      std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (!file.bad() && !bytes.empty()) return bytes;
    }
    looked += (looked.empty() ? "" : ", ") + path_text(directory);
  }
  throw HOST_INPUT_ERROR("the font file " + name + " is missing: gaugehost looked for it in " + looked +
                         "; it ships with gaugehost, which is not installed whole");
}
