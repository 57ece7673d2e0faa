#pragma once
// The pages of the main window, in sidebar order (also the order the arrow keys
// walk). Each page has a title, written in Simplified Chinese, that is also its
// lookup key for L10n::tr; a stable id for identifiers ("vt-page-main-" + id);
// and a symbol name for its sidebar icon (see VTSymbol).
#include <QString>

#include <array>
#include <optional>

enum class MainSection { captions, history, glossary, languages, settings, help };

inline constexpr std::array<MainSection, 6> allMainSections = {
    MainSection::captions, MainSection::history, MainSection::glossary,
    MainSection::languages, MainSection::settings, MainSection::help,
};

// The untranslated title: the key the shown title is looked up with.
inline QString mainSectionTitleKey(MainSection section)
{
    switch (section) {
    case MainSection::captions: return QStringLiteral("字幕");
    case MainSection::history: return QStringLiteral("记录");
    case MainSection::glossary: return QStringLiteral("术语表");
    case MainSection::languages: return QStringLiteral("语言");
    case MainSection::settings: return QStringLiteral("设置");
    case MainSection::help: return QStringLiteral("帮助");
    }
    return {};
}

inline QString mainSectionId(MainSection section)
{
    switch (section) {
    case MainSection::captions: return QStringLiteral("captions");
    case MainSection::history: return QStringLiteral("history");
    case MainSection::glossary: return QStringLiteral("glossary");
    case MainSection::languages: return QStringLiteral("languages");
    case MainSection::settings: return QStringLiteral("settings");
    case MainSection::help: return QStringLiteral("help");
    }
    return {};
}

inline QString mainSectionSymbol(MainSection section)
{
    switch (section) {
    case MainSection::captions: return QStringLiteral("captions.bubble");
    case MainSection::history: return QStringLiteral("clock.arrow.circlepath");
    case MainSection::glossary: return QStringLiteral("character.book.closed");
    case MainSection::languages: return QStringLiteral("globe");
    case MainSection::settings: return QStringLiteral("gearshape");
    case MainSection::help: return QStringLiteral("questionmark.circle");
    }
    return {};
}

// The page whose untranslated title is exactly `title` (no trimming, no case
// folding, no translated titles); none for any other text.
inline std::optional<MainSection> mainSectionFromTitle(const QString& title)
{
    for (const MainSection section : allMainSections) {
        if (mainSectionTitleKey(section) == title)
            return section;
    }
    return std::nullopt;
}

inline int mainSectionIndex(MainSection section)
{
    return int(section);
}
