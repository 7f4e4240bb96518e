// The application's identity, compiled in: the shell has no configuration file.
#pragma once

#ifndef PIMLOW_VERSION
#error "PIMLOW_VERSION comes from the CMake project version"
#endif

namespace pimlow::shell::identity {

inline constexpr char kProductName[] = "Pimlow";
inline constexpr char kVersion[] = PIMLOW_VERSION;
// Names the application data directory, the desktop entry and the icons.
inline constexpr char kIdentifier[] = "net.drovik.pimlow";
inline constexpr char kPublisher[] = "Drovik";
inline constexpr char kDescription[] = "Pimlow -- standalone desktop app";
inline constexpr char kPackageName[] = "pimlow-desktop";

inline constexpr char kWindowLabel[] = "main";
inline constexpr char kWindowTitle[] = "Pimlow";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 860;

#ifdef _WIN32
inline constexpr char kServerProgram[] = "pimlow-server.exe";
#else
inline constexpr char kServerProgram[] = "pimlow-server";
#endif

// The server keys its session hashes with this; the same in every installation unless the user sets
// kSessionSecretVariable in the shell's environment.
inline constexpr char kDefaultSessionSecret[] = "pimlowlocalsessionsecretkey";
inline constexpr char kSessionSecretVariable[] = "PIMLOW_SESSION_SECRET";

}  // namespace pimlow::shell::identity
