#pragma once

#include <string>

namespace vantle::shell {

// One desktop notification as the page asks for it. A click on it brings the window back and, when it
// names a task, opens that task.
struct Notice {
    std::string title;
    std::string body;
    std::string task_id;
};

} // namespace vantle::shell
