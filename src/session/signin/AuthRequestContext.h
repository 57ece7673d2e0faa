#pragma once
// What one sign-in request remembers from its start: the sign-in generation
// and the account address. Its answer is applied only while both still match
// (SignInFlows::isCurrent).
#include <QString>
#include <QtGlobal>

struct AuthRequestContext {
    quint64 epoch = 0;
    QString account;
};
