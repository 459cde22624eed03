#pragma once
// Diets of the previous generation: the text file ".VM8D".
//
// The file is Windows-1252 text with CR LF line ends: a header ("[Inicio]",
// "Formato=VM8D2", "EsDF=", "Propietario="), "[DataER]", the body of
// name=value lines scrambled as one text, "[Final]" and the integrity line
// "CheckSum2=" + "Æ" + the enciphered check value of everything before it.
// The older variant "VM8D" has the body in plain text. The patient's name is
// enciphered in the body.
//
// The format key and the key of the body's scrambler are those of the older
// generation: they come from the installation's keys file of older files
// (core/LegacyKeys.h); without them a file is refused with a message naming
// what is missing.
//
// Reading a file maps the version-8 bank it names to a bank of the banks
// folder: a substitute recorded in the INI file ("FrmMainABS",
// "BancoSustituto_" + the older bank's name), else the bank of the same name
// with extension ".VM11B", else one the user picks. The diet window's diet is
// replaced only when everything was read. The writer serves round trips; no
// command of the program writes this format.

#include "diet/DietFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace ini {
class IniFile;
}

// What reading asks of the window and the program.
struct OldDietPorts
{
    // The INI file holding the bank substitutes (section "FrmMainABS"); none:
    // no substitute is read or recorded.
    ini::IniFile* ini = nullptr;
    // The bank chooser (`SeleccionaUnBDA`): the path of the bank chosen, empty
    // when none was.
    std::function<QString()> chooseBank;
    // A question: title, text, buttons ("Caption=Description|..."); the
    // 1-based button chosen, 0 when cancelled. The message dialog by default.
    std::function<int(const QString& title, const QString& text, const QString& buttons)> ask;
    // The progress panel: a text shows it, an empty text hides it.
    std::function<void(const QString& text)> progress;
    std::function<QString(const QString&)> tra;
};

// `cgCargar` reads the text file `fp` into the window's diet and connects its
// bank; `cgGuardar` writes the window's diet (week `Semana`, 0 the whole diet)
// as a VM8D2 file; the other actions are those of the diet file.
void CargarGuardarDietaNoABS(DietDocument& doc, DietFileContext& ctx, const OldDietPorts& ports, const QString& fp,
                             TCGDietaAccion ac, int Semana = 0);

namespace Vm8d {

inline constexpr const char* IniSection = "FrmMainABS";
inline constexpr const char* SubstituteKeyPrefix = "BancoSustituto_";

// The bytes of a VM8D2 file of the window's diet.
QByteArray fileBytes(const DietDocument& doc, const DietFileContext& ctx, int semana);

// The name=value lines of a text as `LeeTexto` reads them: the text between
// the first CR LF followed by key and "=", and the next CR LF; empty when
// the key is missing or no line end follows. Values keep their escapes.
class KeyLines
{
public:
    explicit KeyLines(const QString& text);
    std::optional<QString> find(const QString& key) const;
    qint64 size() const { return m_values.size(); }

private:
    QHash<QString, QString> m_values;
};

} // namespace Vm8d
