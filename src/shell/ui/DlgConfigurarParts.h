#pragma once
// What the page files of the settings dialog (TDlgConfigurar) share: the
// painted check buttons described by a table, the grouped and translated
// labels, and the first-sentence caption of a hint. Each page file keeps
// its own tables and controls.

#include "shell/SettingsModel.h"

#include <QString>

#include <functional>
#include <map>
#include <span>

class PaintedImageButton;
class QGroupBox;
class QLabel;
class QWidget;

namespace dlgconfigurar {

// The setting a check button shows, reached in the settings model.
using BoolField = bool& (*)(settings::TSettings&);
#define Q11_SETTINGS_FIELD(path) [](settings::TSettings& s) -> bool& { return s.path; }

// A painted check button of the model: its name, group, message number and
// Spanish text (caption: the first sentence; hint: the whole text).
struct CheckInfo
{
    const char* name;
    const char* group;
    int message;
    const char* spanish;
    BoolField field;
};

using Checks = std::map<QString, PaintedImageButton*>;

// Shows the settings of the table in their check buttons.
void LoadChecks(std::span<const CheckInfo> table, const Checks& checks, const settings::TSettings& s);
// Takes the check buttons of the table into the settings.
void SaveChecks(std::span<const CheckInfo> table, const Checks& checks, settings::TSettings& s);
// Gives each check button of the table its translated caption and hint;
// `text` translates a message number (0: none) and its Spanish text.
void TranslateChecks(std::span<const CheckInfo> table, const Checks& checks,
                     const std::function<QString(int message, const QString& spanish)>& text);

// The first sentence of a hint, as the check's caption.
QString FirstSentence(const QString& text);

// The group box of that title on the page, made (and laid out in the page's
// column) on first use.
QGroupBox* GroupOf(QWidget* page, std::map<QString, QGroupBox*>& groups, const QString& title);

// A label whose Spanish text the translation pass reads from its property.
QLabel* SpanishLabel(QWidget* parent, const char* name, const char* text);

} // namespace dlgconfigurar
