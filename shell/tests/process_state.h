// Whether a process the tests started is gone: ended, or left only as a zombie for its parent.
#pragma once

#include <QtGlobal>

#include <csignal>
#include <fstream>
#include <string>

#include <sys/types.h>

inline bool processGone(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    stat >> pidField >> name >> state;
    return state == "Z";
}
