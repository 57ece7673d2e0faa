#pragma once
// Hands the stored "uiLanguage" choice to the text lookups at start. A missing
// or non-string value is no choice: texts then follow the system's language.
class SettingsStore;

void applyStoredUiLanguage(SettingsStore& store);
void applyStoredUiLanguage(); // the standard settings file
