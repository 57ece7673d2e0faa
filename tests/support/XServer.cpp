/*
 * Starts a private Xvfb display for a test binary, optionally with openbox and xcompmgr, and stops
 * them again. start spawns Xvfb with -displayfd pointing at a pipe, reads the display number it
 * writes and exports DISPLAY. Helpers spawned afterwards inherit DISPLAY through environ, are kept
 * in m_helpers and are waited on until they own their X selections. stop ends the helpers in
 * reverse order and then the server. runTests ties it together for a test main: it prepares the
 * server unless tests are only listed, chooses the Qt platform, and runs GoogleTest under a
 * temporary home.
 */
#include "support/XServer.h"

#include "support/TempHome.h"

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Polls with WNOHANG every 5 ms; gives true once the child is reaped, or false after `limit` with
// the child still unreaped.
bool waitExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // process reaping, not test timing
    }
    return false;
}

void endProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    // SIGTERM comes first, with three seconds to exit; a process still there gets SIGKILL and a
    // blocking waitpid, so it is always reaped.
    kill(pid, SIGTERM);
    if (!waitExit(pid, std::chrono::seconds(3))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Whether a client owns the selection (WM_S0: a window manager; _NET_WM_CM_S0: a compositor).
bool selectionOwned(const std::string& display, const char* selection)
{
    // Opens a fresh connection for each check. xcb_connect returns a connection object even on
    // failure; has_error reports the failure and xcb_disconnect still frees it.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(selection)), selection), nullptr);
        if (atom) {
            auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            // A selection with no owner reads as XCB_NONE.
            owned = owner && owner->owner != XCB_NONE;
            free(owner);
            free(atom);
        }
    }
    xcb_disconnect(c);
    return owned;
}

bool waitForSelection(const std::string& display, const char* selection)
{
    // Tries 800 times, 10 ms apart, so it gives up after about eight seconds.
    for (int i = 0; i < 800; ++i) {
        if (selectionOwned(display, selection))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polling a started service
    }
    return false;
}

// Whether the window manager handles new windows yet. Owning WM_S0 comes early
// in its start-up; a window mapped before its event loop runs may never be
// managed (seen under load: the window stays unmapped for good). So a probe
// window is mapped until the manager reparents it into a frame, re-mapped
// now and then in case a request was dropped, and destroyed again.
bool waitForManagedWindows(const std::string& display)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The probe is a child of the root, so a parent other than the root means a manager has framed
    // it.
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    bool managed = false;
    // Up to 40 rounds of unmap and map, each polling the tree 50 times 10 ms apart: about 20
    // seconds at most.
    for (int attempt = 0; attempt < 40 && !managed; ++attempt) {
        xcb_unmap_window(c, probe);
        xcb_map_window(c, probe);
        xcb_flush(c);
        for (int i = 0; i < 50 && !managed; ++i) {
            auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
            managed = tree && tree->parent != screen->root;
            free(tree);
            if (!managed)
                std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polling a started service
        }
    }
    // The probe is destroyed whether or not it was managed.
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    xcb_disconnect(c);
    return managed;
}

} // namespace

XServer::~XServer()
{
    stop();
}

pid_t XServer::spawn(const std::vector<std::string>& argv, int stdoutFd) const
{
    // posix_spawnp takes a null-terminated char* array; the strings stay owned by argv, which
    // outlives the call.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the given descriptor, or to /dev/null when none is given; standard
    // error always goes to /dev/null.
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    // O_CLOEXEC keeps this descriptor out of the child; the copies dup2 makes on 1 and 2 do not
    // carry the flag.
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0)
        posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
    if (stdoutFd < 0 && devnull >= 0)
        posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO);
    pid_t pid = -1;
    // Searches PATH. The child gets the current environ, including DISPLAY once start has set it.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (devnull >= 0)
        close(devnull);
    return rc == 0 ? pid : -1;
}

bool XServer::start(const std::string& screen)
{
    int fds[2];
    // Both pipe ends are close-on-exec, so only the copy dup2'd to fd 1 reaches Xvfb, and
    // "-displayfd 1" makes it write the display number there.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_error = "pipe failed";
        return false;
    }
    m_server = spawn({"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen}, fds[1]);
    // The parent's write end is closed at once, so a read sees end of file if Xvfb exits.
    close(fds[1]);
    if (m_server < 0) {
        close(fds[0]);
        m_error = "Xvfb could not be started (is the package xvfb installed?)";
        return false;
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads until a newline arrives or 20 s pass, polling 200 ms at a time. A zero or failed read
    // ends the loop. For example, "99\n" gives the display ":99".
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        if (poll(&p, 1, 200) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, size_t(n));
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        m_error = "Xvfb did not report its display";
        // stop() ends the Xvfb that never reported a display.
        stop();
        return false;
    }
    m_display = ":" + number.substr(0, number.find('\n'));
    // Sets DISPLAY for this process and for everything it starts later; removing WAYLAND_DISPLAY
    // leaves them no Wayland session to find.
    setenv("DISPLAY", m_display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool XServer::startWindowManager()
{
    const pid_t pid = spawn({"openbox", "--sm-disable"}, -1);
    if (pid < 0)
        return false;
    // Recorded before the wait, so stop() ends it even when the wait fails.
    m_helpers.push_back(pid);
    // Owning WM_S0 alone is not enough; waitForManagedWindows confirms that the manager frames
    // windows.
    return waitForSelection(m_display, "WM_S0") && waitForManagedWindows(m_display);
}

bool XServer::startCompositor()
{
    const pid_t pid = spawn({"xcompmgr"}, -1);
    if (pid < 0)
        return false;
    m_helpers.push_back(pid);
    return waitForSelection(m_display, "_NET_WM_CM_S0");
}

bool XServer::run(const std::vector<std::string>& argv, std::string* output) const
{
    int fds[2] = {-1, -1};
    // A pipe is made only when output is wanted; otherwise the child's standard output goes to
    // /dev/null.
    if (output && pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = spawn(argv, output ? fds[1] : -1);
    if (output)
        close(fds[1]);
    if (pid < 0) {
        if (output)
            close(fds[0]);
        return false;
    }
    if (output) {
        char buf[4096];
        ssize_t n;
        // Reads to end of file, when every holder of the pipe's write end has closed it, before
        // waiting for the child.
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            output->append(buf, size_t(n));
        close(fds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Only a normal exit with status 0 counts as success; a death by signal gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void XServer::stop()
{
    // Helpers are ended in reverse order, last started first, and all before the server.
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it)
        endProcess(*it);
    m_helpers.clear();
    endProcess(m_server);
    // Setting -1 makes a second stop(), such as the destructor's, skip the server, since
    // endProcess ignores pid <= 0.
    m_server = -1;
}

int XServer::runTests(int argc, char** argv, const std::function<bool(XServer&)>& prepare, const std::string& screen)
{
    bool listing = false;
    // Listing tests needs no display, so a listing run uses the offscreen platform and starts no
    // Xvfb.
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    XServer x;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        if (!x.start(screen)) {
            std::fprintf(stderr, "no X server: %s\n", x.errorText().c_str());
            return 1;
        }
        if (!prepare(x)) {
            std::fprintf(stderr, "the X server could not be prepared for the tests\n");
            return 1;
        }
        // Set before QApplication exists, since the application object picks its platform when it
        // is constructed.
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // The temporary home is made after the server and helpers have started, so they keep the
    // environment's home while the application and tests use the temporary one.
    TempHome home;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
