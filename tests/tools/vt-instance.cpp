// Starts the way the application does as far as its single instance goes, so
// tests (and people) can watch arguments being handed over between processes:
//
//   vt-instance [ARG...]
//
// With an instance running (socket in $XDG_RUNTIME_DIR), hands ARG... to it and
// exits 0. Otherwise it becomes the instance: prints "primary", then one line
// per hand-over with the arguments received as a JSON array, until it is
// terminated. Exits 1 when it can be neither (the reason on stderr).
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    // As the application does: the hand-over comes before the application object.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    SingleInstance instance;
    switch (instance.handOver(arguments)) {
    case SingleInstance::Outcome::forwarded:
        return 0;
    case SingleInstance::Outcome::failed:
        std::fprintf(stderr, "vt-instance: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Outcome::primary:
        break;
    }
    QCoreApplication app(argc, argv);
    if (!instance.startListening()) {
        std::fprintf(stderr, "vt-instance: %s\n", qPrintable(instance.errorString()));
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::argumentsReceived, [](const QStringList& received) {
        const QByteArray line = QJsonDocument(QJsonArray::fromStringList(received)).toJson(QJsonDocument::Compact);
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    });
    std::printf("primary\n");
    std::fflush(stdout);
    return app.exec();
}
