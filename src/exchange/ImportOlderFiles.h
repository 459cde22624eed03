#pragma once
// The last four steps of the import of older data: the food banks that lie
// beside the older data file converted into current bank files, and the
// recipe photos, advice sheets and folder diets copied into the program
// folder. Every file written is registered for synchronisation and counted.
//
// The steps ask the user through OlderFileQuestions, which the import dialog
// answers with its windows. Closing a question never replaces a file: it
// skips the bank or photo it asked about.

#include "exchange/ImportOlder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DataFolderFilesHook;
class RecordFacade;
class TModDic;

namespace exchange {

// The folders beside a source where its banks, recipe photos, advice sheets
// and folder diets lie (`DirBancos_Origen` and the others), each with a
// closing "/"; empty when the source kind has none.
struct OlderFileFolders
{
    QString Bancos;
    QString MascaraBancos; // "*.VM8B" for a version-8.0 source, "*.VMB" otherwise
    QString FotoRecetas;
    QString Premisas;
    QString DietasDeCarpeta;
};

// The folders of a source as loaded: a data file, or a "*.BFF" folder mask.
OlderFileFolders CarpetasDeOrigen(ttTipoOrigen tipo, const QString& source);

// The names of the files in folder matching mask (case ignored) whose size
// is above 0, in name order; none for an empty folder path.
QStringList FicherosNoVacios(const QString& folder, const QString& mask);

struct OlderFileCounts
{
    int Bancos = 0, FotosDeRecetas = 0, HojasDePremisas = 0, DietasDeCarpeta = 0;
};
OlderFileCounts ContarFicheros(const OlderFileFolders& folders);

// What the steps ask the user.
struct OlderFileQuestions
{
    // The message and choice dialog: the 1-based choice, 0 when closed.
    std::function<int(const QString& title, const QString& text, const QString& buttons)> elegir;
    // A bank file chosen by hand (start folder, filter "mask|mask", title); empty when cancelled.
    std::function<QString(const QString& start, const QString& filter, const QString& title)> buscarBanco;
    // The two-list chooser with every bank chosen at first: the banks to
    // import in list order, nothing when cancelled.
    std::function<std::optional<QStringList>(const QStringList& banks)> elegirBancos;
    // Shows the name of the bank being converted for a moment.
    std::function<void(const QString& name)> mostrarBanco;
    // The wait panel during the photos; false when Escape ends the step.
    std::function<bool(const QString& text)> progreso;
    std::function<void()> ocultarProgreso;
};

// How the bank step ended.
enum class OlderBanksEnd {
    Completo,    // the run goes on with the recipe photos
    SinMasPasos, // no banks found and the user gave up looking: the remaining steps are skipped
    Cancelado    // "Cancelar" at an existing bank: the run ends ("L426: Canceled bu user")
};

class ImportOlderFiles
{
public:
    // conFic: the run's counter of files brought over.
    ImportOlderFiles(RecordFacade& facade, DataFolderFilesHook& files, TModDic& dic, const QString& programFolder,
                     ttTipoOrigen tipo, OlderFileFolders& folders, int& conFic);

    // Converts one older bank (source) into the bank file target (absolute).
    // The version-8.0 conversion opens the target as a new working copy of
    // the diet engine's bank object, reads the source into it and saves it;
    // the version-7 one is the bank editor's batch conversion, which names
    // the bank after the source and registers it itself. Tests replace them.
    using Convertir = std::function<void(const QString& source, const QString& target)>;
    Convertir ConvertirBancoQ8;
    Convertir ConvertirBanco70;

    // The bank files' target: "Bancos\" + the name without extension + ".VM11B".
    static QString DestinoBanco(const QString& bankFile);

    // The four steps, each when its option is checked, in this order. A
    // failing conversion raises; the banks converted before it stay.
    OlderBanksEnd ImportarBancos(const OlderFileQuestions& questions);
    void ImportarFotosDeRecetas(const OlderFileQuestions& questions);
    void ImportarHojasDePremisas();
    void ImportarDietasDeCarpeta();

private:
    bool copiar(const QString& source, const QString& target);
    QString absoluto(const QString& relative) const;

    RecordFacade& m_facade;
    DataFolderFilesHook& m_files;
    TModDic& m_dic;
    QString m_programFolder;
    ttTipoOrigen m_tipo;
    OlderFileFolders& m_folders;
    int& m_conFic;
};

} // namespace exchange
