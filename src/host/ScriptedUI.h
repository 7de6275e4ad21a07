// The front end of tests: records every message and plays back prepared answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/UserInteraction.h"

namespace host {

class ScriptedUI : public UserInteraction {
public:
    struct Message {
        std::string text;
        int flags;
        std::string title;
    };

    // Answers handed out in order to Yes/No questions; when they run out, questions are
    // answered with `fallback` (No unless changed). OK-only boxes take no answer.
    void QueueAnswer(int a) { answers_.push_back(a); }
    void SetFallback(int a) { fallback_ = a; }
    void SetFolder(std::string folder) { folder_ = std::move(folder); }

    int MsgBox(const std::string& text, int flags, const std::string& title) override {
        messages.push_back({text, flags, title});
        if ((flags & mb::ButtonMask) != mb::YesNo) return answer::OK;
        if (answers_.empty()) return fallback_;
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    void DoEvents() override { ++doEventsCalls; }
    void Progress(const std::string& text) override { progress.push_back(text); }
    std::string BrowseForFolder(const std::string&) override { return folder_; }

    std::vector<Message> messages;
    std::vector<std::string> progress;
    int doEventsCalls = 0;

private:
    std::deque<int> answers_;
    int fallback_ = answer::No;
    std::string folder_;
};

}  // namespace host
