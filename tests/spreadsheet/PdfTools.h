// Reading PDF printouts in tests through poppler's command-line tools.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "support/Program.h"

namespace testpdf {

// The text of the PDF, laid out as on the page; pages are separated by form feeds.
inline std::string Text(const std::string& pdf) {
    return kmdta::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).out;
}

// A word on a page, in points from the page's top-left corner.
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
    double pageWidth, pageHeight;
};

// Every word of the PDF with its box (pdftotext -bbox).
inline std::vector<Word> Words(const std::string& pdf) {
    const std::string html = kmdta::test::RunProgram({"pdftotext", "-bbox", pdf, "-"}).out;
    auto attr = [](const std::string& tag, const char* name) {
        const auto at = tag.find(std::string(name) + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + std::strlen(name) + 2));
    };
    std::vector<Word> words;
    double width = 0, height = 0;
    for (size_t pos = 0; (pos = html.find('<', pos)) != std::string::npos;) {
        const auto end = html.find('>', pos);
        if (end == std::string::npos) break;
        const std::string tag = html.substr(pos, end - pos + 1);
        if (tag.rfind("<page ", 0) == 0) {
            width = attr(tag, "width");
            height = attr(tag, "height");
        } else if (tag.rfind("<word ", 0) == 0) {
            const auto close = html.find("</word>", end);
            words.push_back({html.substr(end + 1, close - end - 1), attr(tag, "xMin"),
                             attr(tag, "yMin"), attr(tag, "xMax"), attr(tag, "yMax"), width,
                             height});
        }
        pos = end + 1;
    }
    return words;
}

inline int Pages(const std::string& pdf) {
    const std::string info = kmdta::test::RunProgram({"pdfinfo", pdf}).out;
    const auto pos = info.find("Pages:");
    return pos == std::string::npos ? -1 : std::stoi(info.substr(pos + 6));
}

}  // namespace testpdf
