// The application's identity, compiled in: the shell has no configuration file. The names come from
// shell/CMakeLists.txt, which the package and its desktop entry read too.
#pragma once

#if !defined(PIMLOW_VERSION) || !defined(PIMLOW_PRODUCT_NAME) || !defined(PIMLOW_IDENTIFIER) || \
    !defined(PIMLOW_PUBLISHER)
#error "the identity comes from shell/CMakeLists.txt"
#endif

namespace pimlow::shell::identity {

inline constexpr char kProductName[] = PIMLOW_PRODUCT_NAME;
inline constexpr char kVersion[] = PIMLOW_VERSION;
// Names the application data directory, the desktop entry and the icons.
inline constexpr char kIdentifier[] = PIMLOW_IDENTIFIER;
inline constexpr char kPublisher[] = PIMLOW_PUBLISHER;

inline constexpr char kWindowLabel[] = "main";
inline constexpr char kWindowTitle[] = PIMLOW_PRODUCT_NAME;
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 860;

// The server's name, as the permission table names it; the file has the platform's executable suffix.
inline constexpr char kServerName[] = "pimlow-server";
#ifdef _WIN32
inline constexpr char kServerProgram[] = "pimlow-server.exe";
#else
inline constexpr char kServerProgram[] = "pimlow-server";
#endif

// Set in the shell's environment, it replaces the default session secret that the server is given.
inline constexpr char kSessionSecretVariable[] = "PIMLOW_SESSION_SECRET";

}  // namespace pimlow::shell::identity
