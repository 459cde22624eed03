#include "uikit/DialogIni.h"

namespace {
TIniFile* g_ini = nullptr;
}

void SetDialogIni(TIniFile* ini)
{
    g_ini = ini;
}

TIniFile* DialogIni()
{
    return g_ini;
}

int DialogIniReadInteger(const QString& /*section*/, const QString& /*key*/, int def)
{
    return def;
}

void DialogIniWriteInteger(const QString& /*section*/, const QString& /*key*/, int /*value*/)
{
}
