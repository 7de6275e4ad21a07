// Reading PDF printouts in tests through poppler's command-line tools.
#pragma once

#include <cstdio>
#include <string>

namespace testpdf {

inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The text of the PDF, laid out as on the page; pages are separated by form feeds.
inline std::string Text(const std::string& pdf) {
    return Run("pdftotext -layout " + Quoted(pdf) + " - 2>/dev/null");
}

inline int Pages(const std::string& pdf) {
    const std::string info = Run("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
    const auto pos = info.find("Pages:");
    return pos == std::string::npos ? -1 : std::stoi(info.substr(pos + 6));
}

}  // namespace testpdf
