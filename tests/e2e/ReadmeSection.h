// A section of the README (or of a page under docs/) as the walk-through tests run it: its
// "build/kmdta" commands in order (a line ending in "\" continues on the next), and the file
// it shows indented after the line that names it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace kmdta::test {

struct ReadmeSection {
    std::vector<std::string> commands;
    std::vector<std::string> file;  // the lines of the file shown, without their indent
};

// The section whose "# " or "## " heading holds `heading`; `fileName` is the name, in
// backquotes, of the file it shows; `document` the page, relative to the source folder.
inline ReadmeSection ReadReadmeSection(const std::string& heading, const std::string& fileName,
                                       const std::string& document = "README.md") {
    const auto trim = [](const std::string& s) {
        const auto b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b);
    };
    std::ifstream in(std::string(KMDTA_SOURCE_DIR) + "/" + document);
    ReadmeSection w;
    bool inSection = false, inFile = false;
    std::string pending;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# ", 0) == 0 || line.rfind("## ", 0) == 0)
            inSection = line.find(heading) != std::string::npos;
        if (!inSection) continue;
        if (line.find("`" + fileName + "`") != std::string::npos) inFile = true;
        const std::string text = trim(line);
        if (inFile && line.rfind("    ", 0) == 0 && !text.empty()) {
            w.file.push_back(line.substr(4));
            continue;
        }
        if (inFile && !w.file.empty() && text.empty()) inFile = false;
        if (pending.empty() && text.rfind("build/kmdta ", 0) != 0) continue;
        const bool continued = !text.empty() && text.back() == '\\';
        pending += continued ? text.substr(0, text.size() - 1) : text;
        if (!continued) {
            w.commands.push_back(pending);
            pending.clear();
        }
    }
    return w;
}

}  // namespace kmdta::test
