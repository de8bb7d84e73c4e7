#pragma once
#include <any>
#include <functional>
#include <string>

// The callback types with which the app's asynchronous work reports back: server calls,
// dialogs, queries, loads and re-layouts. All of them are called on the main thread; work that
// ends on a worker goes back through the main-thread dispatcher first. An "object" argument is
// a std::any: reply texts and result codes as std::string, booleans and numbers boxed.
struct VeskCallBack {
    // Completion of dialogs (save, cancel), loads, re-layouts, seed copies and syncs.
    using CallBackFunction = std::function<void()>;
    // HTTP replies (the reply text or an error marker), sync result codes, open readers of
    // queries, boxed results.
    using CallBackByOneObj = std::function<void(std::any)>;
    // Two-value replies; the text dialog's pre-save check gets (dialog, text).
    using CallBackByTwoObj = std::function<void(std::any, std::any)>;
    // Edited text, chosen date, downloaded file name.
    using CallBackByOneString = std::function<void(std::string)>;
    // Two-text results (a message's id and its text).
    using CallBackByTwoString = std::function<void(std::string, std::string)>;
    // Three-text results; nothing uses it yet.
    using CallBackByThreeString = std::function<void(std::string, std::string, std::string)>;

    VeskCallBack() = delete;
};
