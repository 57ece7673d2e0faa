#pragma once
// One subscription to changes of the desktop's calendars: a live view per
// enabled calendar (each batch of added, modified or removed events after the
// view's initial fill is one change), the registry's calendar and identity
// changes, and changes of the user's consent. Views are open only while the
// consent is "granted". When the calendar service is not there, the stream
// waits for its bus name to gain an owner and then connects (a change: what
// can be read changed); a service that went away and came back is connected
// anew. Views follow the calendar factory's bus name the same way. Destroying
// the stream stops its views.
#include "calendar/CalendarChangeStream.h"
#include "calendar/eds/GObjectPtr.h"

#include <QString>

#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

class CalendarConsent;
typedef struct _ESource ESource;
typedef struct _ESourceRegistry ESourceRegistry;
typedef struct _ECalClient ECalClient;
typedef struct _ECalClientView ECalClientView;
typedef struct _GDBusConnection GDBusConnection;

class EdsChangeStream final : public CalendarChangeStream {
    Q_OBJECT
public:
    EdsChangeStream(CalendarConsent& consent, std::chrono::milliseconds registryWait,
                    std::chrono::milliseconds calendarWait, QObject* parent = nullptr);
    ~EdsChangeStream() override;

    // How many calendar views are live (started and past their initial fill).
    int liveViews() const;

private:
    struct View;

    void consentChanged();
    // Opens the views of calendars that lack one and drops those of calendars
    // gone, or every view without consent.
    void syncViews();
    QCoro::Task<> connectRegistry();
    QCoro::Task<> openView(GObjectPtr<ESource> calendar);
    void dropRegistry();
    // Follows the owners of the registry's and the calendar factory's bus
    // names while the consent is granted.
    void watchService(bool watch);
    void serviceAppeared();
    void serviceVanished();
    void factoryAppeared();
    void factoryVanished();

    static void onSourceEvent(ESourceRegistry* registry, ESource* source, gpointer self);
    static void onObjects(ECalClientView* view, gpointer objects, gpointer data);
    static void onComplete(ECalClientView* view, const GError* error, gpointer data);
    static void onNameAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self);
    static void onNameVanished(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onFactoryAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self);
    static void onFactoryVanished(GDBusConnection* bus, const gchar* name, gpointer self);

    CalendarConsent& m_consent;
    const std::chrono::milliseconds m_registryWait;
    const std::chrono::milliseconds m_calendarWait;
    GObjectPtr<ESourceRegistry> m_registry;
    bool m_connectingRegistry = false;
    bool m_appearedWhileConnecting = false; // the attempt under way may predate the owner
    bool m_unreachable = false;              // no service at the last attempt, or it went away
    unsigned m_nameWatch = 0;
    unsigned m_factoryWatch = 0;
    quint64 m_factoryArrivals = 0; // how often the factory's name gained an owner
    std::vector<std::unique_ptr<View>> m_views;
    std::vector<QString> m_opening; // calendars whose view is being opened
};
