#pragma once
// An installed speech model: one folder per locale.
#include <QString>

struct SpeechModel {
    QString locale;        // normalised identifier ("en_us")
    QString folder;        // the model folder
    QString acousticModel; // folder of the acoustic model
    QString languageModel; // n-gram language model file
    QString dictionary;    // pronunciation dictionary file
    bool system = false;   // read-only model shipped with the operating system
};
