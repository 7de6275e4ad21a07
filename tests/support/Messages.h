// What a scripted front end was told, as the texts of its messages in order.
#pragma once

#include <string>
#include <vector>

#include "host/ScriptedUI.h"

namespace kmdta::test {

inline std::vector<std::string> MessageTexts(const host::ScriptedUI& ui) {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
}

}  // namespace kmdta::test
