/*
 * Splits the text into lower-cased words that each set one axis, so word order matters only when
 * two name the same axis: "left right" ends at x = 1.
 */
#include "platform/render/text_alignment.h"

#include <cctype>
#include <string>

namespace emberfall {

bool ParseTextAlignment(std::string_view text, TextAlignment& out) {
  out = TextAlignment{};
  bool ok = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(" -_", start);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(start, end - start));
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "left")
      out.x = 0;
    else if (word == "right")
      out.x = 1;
    else if (word == "top" || word == "upper")
      out.y = 1;
    else if (word == "bottom" || word == "lower")
      out.y = 0;
    else if (word != "center" && word != "centre" && word != "middle" && !word.empty())
      ok = false;
    // Adjacent separators yield an empty word, which is accepted; after the last word this passes
    // the end and stops the loop.
    start = end + 1;
  }
  return ok;
}

}  // namespace emberfall
