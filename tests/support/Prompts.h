#pragma once
#include "gui/app/Prompter.h"

// Answers the program's prompts for as long as it lives; the message boxes are back after it.
class AnsweredPrompts {
public:
    explicit AnsweredPrompts(Prompter::Handler handler) { Prompter::SetHandlerForTests(std::move(handler)); }
    ~AnsweredPrompts() { Prompter::SetHandlerForTests({}); }
    AnsweredPrompts(const AnsweredPrompts&) = delete;
    AnsweredPrompts& operator=(const AnsweredPrompts&) = delete;
};
