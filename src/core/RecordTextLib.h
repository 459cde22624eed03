#pragma once
// The older set of record-text functions, kept for the modules that were
// written against it (reports, charts, statistics, the history panel, the
// user and consulting-room lists, the food-bank editor and bank imports).
// Each does what its namesake of core/RecordText.h does, except:
//  - a lookup tries the exact letter case first and only then ignores case,
//    so an exact-case item wins over an earlier one that differs in case;
//  - an empty result (empty value, missing item, empty alias) gives the
//    default;
//  - the aliases are MG, MLG, ACT (then AguaTotal) and IMC, not IndiceMuscular;
//  - the setter cleans "||" once, so setting the first or last item of a text
//    leaves "||" at that end (lookups are not affected).

#include <QString>
#include <QStringView>

QString GetRegStrLib(const QString& reg, const QString& name, const QString& defaultValue = QString());
void SetRegStrLib(QString& reg, const QString& name, const QString& value);
void SetRegFloatLib(QString& reg, const QString& name, double value);
void SetRegBoolLib(QString& reg, const QString& name, bool value);
int GetRegIntLib(const QString& reg, const QString& name, int defaultValue);
double GetRegImporteLib(const QString& reg, const QString& name);
double GetRegFloatLib(const QString& reg, const QString& name);
bool GetRegBoolLib(const QString& reg, const QString& name, bool defaultValue);
double ParseImporteLib(const QString& text, double defaultValue);
void DelRegKeyLib(QString& reg, const QString& name);
int PipeCountLib(QStringView list);
QString PipeItemLib(QStringView list, int n);
int PipeItemIntLib(QStringView list, int n);
