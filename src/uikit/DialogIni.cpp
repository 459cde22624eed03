#include "uikit/DialogIni.h"

#include "core/Files.h"
#include "platform/ini/IniFile.h"

#include <memory>

namespace {
ini::IniFile* g_ini = nullptr;
}

void SetDialogIni(ini::IniFile* ini)
{
    g_ini = ini;
}

ini::IniFile& DialogIni()
{
    if (g_ini)
        return *g_ini;
    static std::unique_ptr<ini::IniFile> appIni;
    if (!appIni || appIni->fileName() != AppIniFileName())
        appIni = std::make_unique<ini::IniFile>(AppIniFileName());
    return *appIni;
}

int DialogIniReadInteger(const QString& section, const QString& key, int def)
{
    return DialogIni().ReadInteger(section, key, def);
}

void DialogIniWriteInteger(const QString& section, const QString& key, int value)
{
    try {
        DialogIni().WriteInteger(section, key, value);
    } catch (const ini::IniError&) {
    }
}
