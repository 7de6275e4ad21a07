#include "host/UserInteraction.h"

#include <iostream>

namespace host {
namespace {

// Until a program installs its front end: every message to stderr, every question No.
class FallbackUI : public UserInteraction {
public:
    int MsgBox(const std::string& text, int flags, const std::string& title) override {
        std::cerr << (title.empty() ? "" : title + ": ") << text << "\n";
        return (flags & mb::ButtonMask) == mb::YesNo ? answer::No : answer::OK;
    }
};

std::unique_ptr<UserInteraction>& Current() {
    static std::unique_ptr<UserInteraction> ui = std::make_unique<FallbackUI>();
    return ui;
}

}  // namespace

UserInteraction& UI() { return *Current(); }

std::unique_ptr<UserInteraction> SetUI(std::unique_ptr<UserInteraction> ui) {
    auto old = std::move(Current());
    Current() = ui ? std::move(ui) : std::make_unique<FallbackUI>();
    return old;
}

}  // namespace host
