// The fonts gaugehost ships: which file a family and weight are drawn
// with, that the build copied every file named, a clear message for a
// missing one, and that text from the shipped files has exactly the pixels
// Debian's fontconfig gives the same family, which is what the Linux
// pictures were drawn with before the files shipped.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/core/host_error.h"
#include "host/render/font_files.h"
#include "host/render/text_painter.h"

namespace {

TEST(FontFiles, FamiliesAndWeightsChooseTheFontconfigFile) {
  struct CASE {
    const char* family;
    uint32_t weight;
    const char* file;
  } cases[] = {
      {"Courier New", 400, "LiberationMono-Regular.ttf"},
      {"courier  new", 0, "LiberationMono-Regular.ttf"},  // blanks and case aside; 0 is 400
      {"CourierNew", 549, "LiberationMono-Regular.ttf"},
      {"Courier New", 550, "LiberationMono-Bold.ttf"},  // bold from halfway to 700
      {"Courier", 900, "LiberationMono-Bold.ttf"},
      {"Arial", 400, "LiberationSans-Regular.ttf"},
      {"Helvetica", 700, "LiberationSans-Bold.ttf"},
      {"Arial Narrow", 400, "LiberationSansNarrow-Regular.ttf"},
      {"Times New Roman", 700, "LiberationSerif-Bold.ttf"},
      {"DejaVu Sans", 400, "DejaVuSans.ttf"},
      {"DejaVu Sans", 700, "DejaVuSans-Bold.ttf"},
      {"monospace", 400, "DejaVuSansMono.ttf"},
      {"Consolas", 700, "DejaVuSansMono-Bold.ttf"},
      {"serif", 400, "DejaVuSerif.ttf"},
      {"Georgia", 700, "DejaVuSerif-Bold.ttf"},
      {"Tahoma", 400, "DejaVuSans.ttf"},  // any other name: DejaVu Sans
      {"", 700, "DejaVuSans-Bold.ttf"},
  };
  for (const CASE& c : cases) EXPECT_EQ(font_file_name(c.family, c.weight), c.file) << c.family << " " << c.weight;
}

TEST(FontFiles, EveryFileNamedIsInTheBuildAndLoads) {
  FONT_LIBRARY fonts;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
  cairo_t* cr = cairo_create(surface);
  for (const std::string& file : font_file_names()) {
    EXPECT_FALSE(font_file_read(file).empty()) << file;
    // A face of the file, through a family and weight that reach it.
    std::string family = file.starts_with("DejaVuSansMono") ? "DejaVu Sans Mono"
                          : file.starts_with("DejaVuSerif")  ? "DejaVu Serif"
                          : file.starts_with("DejaVuSans")   ? "DejaVu Sans"
                          : file.starts_with("LiberationMono") ? "Liberation Mono"
                          : file.starts_with("LiberationSansNarrow") ? "Liberation Sans Narrow"
                          : file.starts_with("LiberationSans") ? "Liberation Sans"
                                                               : "Liberation Serif";
    uint32_t weight = file.find("Bold") != std::string::npos ? 700 : 400;
    ASSERT_EQ(fonts.face_file(family, weight), file);
    cairo_set_font_face(cr, fonts.face(family, weight));
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << file;
    EXPECT_GT(extents.ascent, 0) << file << " is drawn by a face of its own, not cairo's fallback";
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(FontFiles, AMissingFileIsNamedWithWhereItWasLookedFor) {
  try {
    font_file_read("NoSuchFace-Regular.ttf");
    FAIL() << "a missing file was read";
  } catch (const HOST_INPUT_ERROR& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("NoSuchFace-Regular.ttf"), std::string::npos) << message;
    for (const std::filesystem::path& directory : font_directories())
      EXPECT_NE(message.find(directory.string()), std::string::npos) << message;
  }
}

// A line of text in a face on white, at a size and place off the whole
// pixel; with the renderer's text options, or with none, leaving
// fontconfig's pattern to decide.
std::string text_pixels(cairo_font_face_t* face, double size, bool text_options) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 420, 60);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (text_options) text_options_set(cr);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0);
  cairo_move_to(cr, 3.25, 40.6);
  cairo_show_text(cr, "-12\u00B0C 0123456789 AWgjy \u00E9\u00FC");
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::string pixels(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                     static_cast<size_t>(cairo_image_surface_get_stride(surface)) * 60);
  cairo_surface_destroy(surface);
  return pixels;
}

TEST(FontFiles, ShippedFacesDrawFontconfigsPixels) {
  FONT_LIBRARY fonts;
  for (auto [family, weight] : {std::pair{"Courier New", 400}, {"DejaVu Sans", 400}, {"DejaVu Sans", 700}}) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr) << family;
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    ASSERT_EQ(std::filesystem::path(reinterpret_cast<const char*>(file)).filename(),
              font_file_name(family, weight))
        << "fontconfig on this machine chooses another file for " << family;
    cairo_font_face_t* system = cairo_ft_font_face_create_for_pattern(match);
    for (double size : {7.3, 9.0, 11.6, 15.0, 23.4, 37.0}) {
      std::string ours = text_pixels(fonts.face(family, weight), size, true);
      EXPECT_NE(ours, text_pixels(fonts.face(family, weight), size * 1.05, true)) << "the text was drawn";
      EXPECT_TRUE(ours == text_pixels(system, size, false)) << family << " " << weight << " at " << size;
    }
    cairo_font_face_destroy(system);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
}

}  // namespace
