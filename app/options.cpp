/*
 * Turns the program's arguments into one Options value, or into a one-line reason for refusing
 * them. ParseOptions walks the words once from left to right, starting from the defaults in
 * Options; a flag sets its field, and an option with a value also consumes the next word. The
 * first bad word ends the parse with nullopt. A repeated option overwrites the earlier one, and
 * --help or --version only set a flag, so later words are still checked.
 */
#include "app/options.h"

#include <charconv>

namespace app {
namespace {
// The whole string must be the number: "12x" stops at the x and is refused, as are "", " 12",
// "+12" and a value too large for long.
bool ParseLong(const std::string& s, long* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string UsageText() {
  return "Usage: sablewick [options]\n"
         "  --headless           run without a window, sound or drawing, at a fixed 1/60 s step\n"
         "  --scene NAME         start in scene NAME (Privacy, SplashScreen, Splash, Home, GamePlay,\n"
         "                       Sablewick)\n"
         "  --data-dir DIR       keep the save file, preferences and logs in DIR\n"
         "  --content-dir DIR    read scenes and templates from DIR\n"
         "  --frames N           stop after N frames\n"
         "  --script FILE        drive the game with the actions in FILE\n"
         "  --screenshot FILE    write the last frame as a PNG when the program ends\n"
         "  --log FILE           also write the log to FILE\n"
         "  --size WxH           window size (default 1280x720)\n"
         "  --fullscreen         start in fullscreen\n"
         "  --help               show this text\n"
         "  --version            show the version\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word whatever it looks like, so "--scene --headless" names a scene
    // "--headless". Moving i here keeps the loop from reading the value as an option.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--scene") {
      if (!value(&o.scene)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(&o.data_dir)) return std::nullopt;
    } else if (a == "--content-dir") {
      if (!value(&o.content_dir)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(&o.script)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(&o.screenshot)) return std::nullopt;
    } else if (a == "--log") {
      if (!value(&o.log_file)) return std::nullopt;
    } else if (a == "--frames") {
      std::string v;
      if (!value(&v)) return std::nullopt;
      // Negative counts are refused because -1 in Options means no limit; 0 is accepted.
      if (!ParseLong(v, &o.frames) || o.frames < 0) {
        *error = "--frames takes a whole number of frames, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--size") {
      std::string v;
      if (!value(&v)) return std::nullopt;
      // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails on "720x2".
      // The bounds also keep the casts to int below exact.
      size_t x = v.find('x');
      long w = 0, h = 0;
      if (x == std::string::npos || !ParseLong(v.substr(0, x), &w) || !ParseLong(v.substr(x + 1), &h) ||
          w < 160 || h < 120 || w > 16384 || h > 16384) {
        *error = "--size takes WIDTHxHEIGHT, for example 1280x720";
        return std::nullopt;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      *error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace app
