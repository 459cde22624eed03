#pragma once
// The translation dictionary. Every text the user sees is written in Spanish
// in the program; TModDic turns it into the interface language by looking it
// up in that language's dictionary file ("<Idioma>.Traslate_Q11"). A missing
// key is never an error: the Spanish default is shown.

#include "core/DateTimeTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ini {
class IniFile;
}

class TModDic : public QObject
{
    Q_OBJECT
public:
    explicit TModDic(QObject* parent = nullptr);
    ~TModDic() override;

    // Name of the widget property that keeps a control's Spanish source text,
    // so that a later change of language translates from the Spanish again.
    static constexpr const char* SourceTextProperty = "HelpKeyword";
    // Extension of the dictionary files, dot included.
    static QString FileExtension();

    // Name of the language in use: empty until a dictionary is loaded,
    // "PorDefecto" when the folder holds no dictionary file at all.
    QString Idioma;
    // The application INI file (not owned), set by the shell before Execute.
    ini::IniFile* Link2MainFormIni = nullptr;
    // Check mode for translators: found texts come back with "¹" in front,
    // missing ones with "°".
    bool Modo_CheckTraslate = false;
    // Loaded entries "key=text", sorted (case-sensitive), without duplicate lines.
    QStringList Diccionario;
    // The keys of Diccionario, each followed by "=", at the same positions.
    QStringList DicSoloIndex;

    // The text of key n in the current language; def is the Spanish default
    // (empty: the key itself is the default). With AnadirTRV a missing key may
    // be offered to the dictionary editor.
    QString Tra(const QString& n, const QString& def = QString(), bool AnadirTRV = false);
    // Tra of the number n as key, with AnadirTRV on.
    QString Str(int n, const QString& def);
    // The date formatted by pattern f with day and month names from the dictionary.
    QString TraFecha(const QString& f, TDateTime dt);
    // TraControl, which translates a control in place, is in core/ui/ModDicControls.h.
    // Loads "<s>.Traslate_Q11" from the dictionary folder; raises AppError on a
    // missing or corrupted file and keeps the previous dictionary then.
    bool LoadFile(const QString& s);
    // The dictionary files present, "name.Traslate_Q11|" each; empty under "NoTra".
    QString ListaIdiomas(const QString& Modulos = QString());
    // Chooses the interface language at start-up and loads its dictionary.
    void Execute();

    // Replaces the dictionary by the given decoded "key=text" lines (lines
    // without "=" are dropped) and sets the language name.
    void SetEntries(const QStringList& lines, const QString& idioma);

    // The bytes of a dictionary file holding the given "key=text" entries
    // (line breaks in texts written "<13><10>"): each line scrambled, the
    // checksum line last.
    static QByteArray BuildFile(const QStringList& entries);
    // Full name of the dictionary file of a language.
    QString FilePath(const QString& idioma) const;
    // The languages of the dictionary files in the folder, in name order.
    QStringList IdiomasEnCarpeta() const;

    // Folder of the dictionary files: the program's folder (its data root) unless set.
    QString Carpeta() const;
    void SetCarpeta(const QString& folder);

    // Called for a key missing while the language is "Castellano" and
    // AnadirTRV is on; the dictionary editor registers it while it exists.
    std::function<void(const QString& key, const QString& def)> EditorAdd;
    // Called with the language each time the dictionary takes one (start-up,
    // a change of language).
    std::function<void(const QString& idioma)> IdiomaCambiado;

private:
    int indexOfKey(const QString& key) const;
    // Names of the dictionary files in the folder, in name order.
    QStringList DictionaryFiles() const;
    // The candidate when found, the only language when there is one, else
    // the user's choice (empty when cancelled).
    static QString ElegirIdioma(const QStringList& idiomas, const QString& candidato);
    QString ReadLastIdioma() const;
    void WriteLastIdioma(const QString& idioma);

    QString m_carpeta;
};

// The one dictionary of the run: the program context's once InstallServices
// has installed it, else one of its own made on first use (engine code and
// tests without a context).
TModDic& ModDic();
// Makes dictionary (owned by the caller) the run's; null goes back to the own one.
void InstallModDic(TModDic* dictionary);
// Drops the installed and the own dictionary so that the next ModDic() starts afresh (tests).
void ResetModDic();
