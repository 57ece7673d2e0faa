#pragma once
// A private X server for tests that need real X11 windows: Xvfb on a free
// display (-displayfd), with -noreset so that monitors added with xrandr stay
// when the last client leaves. Start it in main() before the xcb QApplication;
// DISPLAY points at it while it runs. Optional openbox (stay-on-top, sticky)
// and xcompmgr (translucency). Programs started here are plain child processes,
// so this works before any Qt object exists.
//
//   XServer x;
//   if (!x.start()) { fprintf(stderr, "%s\n", x.errorText().c_str()); return 1; }
//   x.run({"xrandr", "--setmonitor", "HDMI-1", "1920/500x1080/280+1512+0", "none"});
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Screen as Xvfb's "WxHxD".
    bool start(const std::string& screen = "3432x1080x24");
    bool startWindowManager(); // openbox
    bool startCompositor();    // xcompmgr
    void stop();

    const std::string& display() const { return m_display; }
    const std::string& errorText() const { return m_error; }
    // The whole main() of a test binary that needs real X11 windows: starts a
    // server (not when gtest only lists the tests), lets `prepare` add monitors
    // or a window manager (false: the binary fails), then runs the tests on the
    // xcb platform inside a throw-away home.
    static int runTests(int argc, char** argv, const std::function<bool(XServer&)>& prepare,
                        const std::string& screen = "3432x1080x24");

    // Runs a program against this server to its end; true on exit status 0.
    bool run(const std::vector<std::string>& argv, std::string* output = nullptr) const;

private:
    pid_t spawn(const std::vector<std::string>& argv, int stdoutFd) const;
    pid_t m_server = -1;
    std::vector<pid_t> m_helpers;
    std::string m_display;
    std::string m_error;
};
