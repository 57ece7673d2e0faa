// A minimal X session manager (XSMP over ICE) for tests and for trying the
// application's log-out by hand:
//
//   vt-session-manager
//
// Prints "SESSION_MANAGER=<address>" once it listens; start the client with
// that variable. Each client that registers gets the protocol's first local
// save, then "registered" is printed. A line "logout" on standard input asks
// every registered client to save for a shutdown (save type both, no
// interaction); each answer is printed as "save-yourself-done 1" (or 0), and
// the client is then told to die. "closed" is printed when a client's
// connection ends; end of input ends the program.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A client moves registering → firstSave → ready → loggingOut → dying. saveYourselfDone reads the
// stage to tell the answer to the first save from the answer to the shutdown save. logout only
// asks clients that have reached ready.
enum class Stage { registering, firstSave, ready, loggingOut, dying };

// One per SMS connection, passed as the data pointer to every callback. sms is set to null when
// the connection closes, and logout checks that before sending.
struct Client {
    SmsConn sms = nullptr;
    Stage stage = Stage::registering;
};

// ICE connections that were accepted and not yet closed. main polls each of them, and
// closeConnection and the I/O-error path in main remove a connection here when they close it.
std::vector<IceConn> connections;

// Flushes so that a test reading the pipe sees each line at once, not when the buffer fills.
void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Serves as the SMS host check and as each listener's host-based check, so any host may connect.
Bool acceptAnyHost(char*)
{
    return True; // a private test listener: no authentication
}

// Replaces the ICE I/O error handler, so an I/O error shows up in the main loop as
// IceProcessMessagesIOError and is handled there.
void ignoreIOError(IceConn) {}

// Registration never reuses previousID: every client gets a freshly generated ID, and the ID is
// freed once it has been sent. When no ID can be generated, returning 0 refuses the registration
// and no save is started.
Status registerClient(SmsConn sms, SmPointer data, char* previousID)
{
    auto* client = static_cast<Client*>(data);
    std::free(previousID);
    char* id = SmsGenerateClientID(sms);
    if (!id)
        return 0;
    SmsRegisterClientReply(sms, id);
    std::free(id);
    // A new client's first save, as the protocol asks.
    client->stage = Stage::firstSave;
    // Local save, not a shutdown, no interaction, not fast.
    SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

// Interaction is granted at once, even though every save this manager sends says no interaction.
void interactRequest(SmsConn sms, SmPointer, int)
{
    SmsInteract(sms);
}

void interactDone(SmsConn, SmPointer, Bool) {}

// Save requests from clients are ignored; only the manager starts saves.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

// Phase 2 is granted at once, without waiting on other clients.
void saveYourselfPhase2Request(SmsConn sms, SmPointer)
{
    SmsSaveYourselfPhase2(sms);
}

// An answer that arrives in any other stage prints nothing and changes nothing.
void saveYourselfDone(SmsConn sms, SmPointer data, Bool success)
{
    auto* client = static_cast<Client*>(data);
    if (client->stage == Stage::firstSave) {
        client->stage = Stage::ready;
        say("registered");
    } else if (client->stage == Stage::loggingOut) {
        client->stage = Stage::dying;
        say(success ? "save-yourself-done 1" : "save-yourself-done 0");
        SmsDie(sms);
    }
}

// The ICE connection is fetched before SmsCleanUp releases the SMS connection. Shutdown
// negotiation is turned off so that closing does not wait on the peer. Erasing the connection
// stops main from polling it. The Client stays in clients with a null sms.
void closeConnection(SmsConn sms, SmPointer data, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    auto* client = static_cast<Client*>(data);
    IceConn ice = SmsGetIceConnection(sms);
    SmsCleanUp(sms);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    std::erase(connections, ice);
    client->sms = nullptr;
    say("closed");
}

// The properties are freed, not stored, so getProperties always answers with none.
void setProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn sms, SmPointer)
{
    SmsReturnProperties(sms, 0, nullptr);
}

std::vector<Client*> clients;

// Runs for each new SMS connection. It creates the Client that every callback below receives as
// its data, and the Client stays in clients for the rest of the program.
Status newClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    auto* client = new Client;
    client->sms = sms;
    clients.push_back(client);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    callbacks->register_client = {registerClient, client};
    callbacks->interact_request = {interactRequest, client};
    callbacks->interact_done = {interactDone, client};
    callbacks->save_yourself_request = {saveYourselfRequest, client};
    callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, client};
    callbacks->save_yourself_done = {saveYourselfDone, client};
    callbacks->close_connection = {closeConnection, client};
    callbacks->set_properties = {setProperties, client};
    callbacks->delete_properties = {deleteProperties, client};
    callbacks->get_properties = {getProperties, client};
    return 1;
}

// Only clients that are ready and still connected are asked. A client still in its first save is
// skipped, so a "logout" line sent before its "registered" asks nothing of it.
void logout()
{
    for (Client* client : clients) {
        if (client->sms && client->stage == Stage::ready) {
            client->stage = Stage::loggingOut;
            // Save both, shutdown, no interaction, not fast.
            SmsSaveYourself(client->sms, SmSaveBoth, True, SmInteractStyleNone, False);
        }
    }
}

} // namespace

int main()
{
    char error[256] = {};
    // The handler is installed before any connection can exist.
    IceSetIOErrorHandler(ignoreIOError);
    if (!SmsInitialize("vt-session-manager", "1.0", newClient, nullptr, acceptAnyHost, sizeof error, error)) {
        std::fprintf(stderr, "vt-session-manager: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "vt-session-manager: %s\n", error);
        return 1;
    }
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
        char* id = IceGetListenConnectionString(listeners[i]);
        // Only local and unix transports are put into the advertised address and polled.
        if (std::strncmp(id, "local/", 6) == 0 || std::strncmp(id, "unix/", 5) == 0)
            local.push_back(listeners[i]);
        std::free(id);
    }
    if (local.empty()) {
        std::fprintf(stderr, "vt-session-manager: no local listener\n");
        return 1;
    }
    char* address = IceComposeNetworkIdList(int(local.size()), local.data());
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    std::free(address);

    std::string input;
    // fds is rebuilt on each pass. Index 0 is standard input, then come the listeners, then the
    // connections in order; the index arithmetic below depends on that layout.
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj listener : local)
            fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        for (IceConn connection : connections)
            fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // Both end of input and a read error end the program.
            if (got <= 0)
                return 0;
            input.append(buffer, size_t(got));
            // Only complete lines are handled, and a partial line waits in input for its newline.
            // A line must be exactly "logout": "logout " or "logout\r" does not match.
            for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
                if (input.compare(0, end, "logout") == 0)
                    logout();
            }
        }
        for (size_t i = 0; i < local.size(); ++i) {
            if (!fds[1 + i].revents)
                continue;
            IceAcceptStatus status;
            IceConn connection = IceAcceptConnection(local[i], &status);
            if (connection)
                connections.push_back(connection);
        }
        // Copied because IceProcessMessages can run closeConnection, which erases from
        // connections.
        const std::vector<IceConn> open = connections;
        for (size_t i = 0; i < open.size(); ++i) {
            if (!fds[1 + local.size() + i].revents)
                continue;
            if (IceProcessMessages(open[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                // If closeConnection has already removed the connection, it is not closed a second
                // time.
                if (std::find(connections.begin(), connections.end(), open[i]) != connections.end()) {
                    IceSetShutdownNegotiation(open[i], False);
                    IceCloseConnection(open[i]);
                    std::erase(connections, open[i]);
                    say("closed");
                }
            }
        }
    }
}
