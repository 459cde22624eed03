#pragma once
// The diet planner's data module: one food-bank (.VM11B) or diet (.VM11D)
// database file at a time, the diet being edited and its premise rows. Every
// write to a bank table goes through PostRow/DeleteRow, which stamp the change
// time and keep the deletion rows (banks only; diet files keep neither).

#include "diet/BankLookups.h"
#include "diet/BankSchema.h"
#include "diet/ChangeList.h"
#include "diet/DietModel.h"
#include "diet/Exclusions.h"
#include "diet/ModuleEvaluation.h"
#include "diet/NutrientTotals.h"

#include "platform/db/Cursor.h"
#include "platform/db/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class TVM_Q11
{
public:
    // name: the module's own name; its database is "Db_" + name.
    // programFolder: the folder that holds "Bancos" and "Temp"; the
    // application's folder when empty.
    explicit TVM_Q11(const QString& name = QStringLiteral("VM_Q11"), const QString& programFolder = {});
    ~TVM_Q11();
    TVM_Q11(const TVM_Q11&) = delete;
    TVM_Q11& operator=(const TVM_Q11&) = delete;

    // The diet and the premise rows being evaluated.
    TDieta_Q11 Dieta;
    tArrayCCa CCA;

    QString BancoActual;
    bool EsBancoTemporal = false;
    bool EsUnaDieta = false;
    bool EsBancoFitness = false;
    bool EsBancoPrivado = false;
    bool ElBancoTieneValoresDeProteinasAVS = false;
    bool Modificado = false;
    bool OpenSoloParaVerSiEsBancoFitness = false;
    bool ModoImportacionMerge = false;
    bool OcultarShowProgress = false;
    QString DirBancos;

    bool DbLine_SoloLines = false;
    bool ExcluirSoloIngredientePrincipal = false;

    QString nombre() const { return m_name; }
    QString nombreBaseDeDatos() const { return QStringLiteral("Db_") + m_name; }
    db::Database& database() { return *m_db; }
    bool estaAbierta() const { return m_db->isOpen(); }
    // Summaries of the table restructurings of the last opening.
    QString resumenReestructuras() const { return m_resumen; }

    // Opens (or with vCreateNew creates anew) a bank or diet file.
    void OpenBDA(const QString& vPathAndFile, bool vCreateNew);
    // Opens a working copy of fn in the Temp folder.
    void OpenBDAComoTemporal(const QString& fn, const QString& vStringAdicional, bool CreateNew);
    // Closes the database and writes the working copy over fn (BancoActual
    // when fn is empty), keeping the file date; the database stays closed.
    void SaveBDATemporal(const QString& fn = {});
    // Closes the database; a diet's working copy is removed.
    void CloseBDA();
    QString copiaTemporal() const { return m_copiaTemporal; }

    // The key/text lines.
    QString GetEnLineas(const QString& vKey);
    bool GetEnLineasBool(const QString& vKey);
    void PostEnLineas(const QString& vKey, const QString& vTexto);
    void PostEnLineasBool(const QString& vKey, bool vBool);

    // Rows of the tagged tables. Values are given by field name; a key is the
    // `Id`/`ID` field, or the first two fields of a link table.
    using Valores = QList<QPair<QString, QVariant>>;
    // Adds or changes the row with the key in the values, stamping its change
    // time in a bank.
    void PostRow(int tag, const Valores& values);
    // Deletes the row, recording the deletion in a bank.
    void DeleteRow(int tag, int id1, int id2 = 0);
    // The row's values in field order; empty when not found.
    QList<QVariant> GetRow(int tag, int id1, int id2 = 0);
    // Records a deletion of a row of a tagged table (tag 1..19).
    void RegistraElBorradoDelRegistro(int tag, int id1, int id2);

    // A cursor on a tagged table that writes through the same rules: posts
    // are stamped and deletions recorded (banks only).
    std::unique_ptr<db::Cursor> TablaConTag(int tag, const QString& indexFields = {});
    void TbTagBeforePost(db::Cursor& DataSet);
    // Records the deletion of the cursor's current row of a tagged table.
    void RegistraElBorradoDelRegistro(db::Cursor& Ds, int tag);
    // Views of `Nut` in the order of `Orden` and of `Campo`; open with the file.
    db::Cursor& NutxOrden() { return openView(m_nutxOrden); }
    db::Cursor& NutxCampo() { return openView(m_nutxCampo); }

    static const BankSchema::Table& DbLine_TabId2Abs(const QString& s);
    [[noreturn]] static void DbLine_TabId2Cds(const QString& s);

    // Row texts for synchronisation.
    QString DtsReg2Str(int tag, const QList<QVariant>& values) const;
    QString RegToStrWithTags(int sTag, int sId1, int sId2);
    TDateTime GetFruWithTags(int sTag, int sId1, int sId2);
    // Applies a row text received from another copy; unknown tags and field
    // names are refused before anything is written.
    void StrReg2DtsRegWithTags(const QString& TagsStr, const QString& sCampos);

    // The exclusion token string expanded down to recipes.
    QString GetExclusionesImplicitas(const QString& Explicitas);
    // The bank lookups the expansion uses, for other readers of exclusions.
    std::unique_ptr<Exclusion::ExclusionLookup> exclusionLookup();

    // ---- Evaluation of Dieta against CCA (ModuleEvaluation, PremiseEvaluator)

    // Settings the evaluation reads.
    bool HayQueCalcularTotalesDias = false;
    bool CalculaGrasaPMSxKcal = false;
    bool FrmMain_EsModoDeportivo = false;
    int ToleranciaDesvio = 10;
    std::array<bool, MealSlotCount> ComidasEnUso{};

    void Calcula(tafAction a, int Dia, int d = -1, int h = -1) { m_evaluacion.Calcula(*this, a, Dia, d, h); }
    // The error of each day (days 1..42 at 0..41), written by the generator
    // and the diet window's recalculation.
    std::array<double, DiasDeErrorDia> UltErrorDia{};

    // Results of the last evaluation.
    double ErrorMax() const { return evaluador().ErrorMax; }
    double UltErrorMax() const { return evaluador().UltErrorMax; }
    int LastDia() const { return evaluador().LastDia; }
    const std::vector<tTotReg>& TotBase() const { return evaluador().TotBase; }
    const std::vector<tTotReg>& TotCelda() const { return evaluador().TotCelda; }
    const std::vector<tTotReg>& Tot() const { return evaluador().Tot; }
    double TotDiaBase(int fila, int dia) const { return evaluador().TotDiaBase(fila, dia); }
    double TotDiaCelda(int fila, int dia) const { return evaluador().TotDiaCelda(fila, dia); }
    double TotDia(int fila, int dia) const { return evaluador().TotDia(fila, dia); }
    double PglBase() const { return evaluador().PglBase; }
    double PglCelda() const { return evaluador().PglCelda; }
    double PglTot() const { return evaluador().PglTot; }
    double PmsBase() const { return evaluador().PmsBase; }
    double PmsCelda() const { return evaluador().PmsCelda; }
    double PmsTot() const { return evaluador().PmsTot; }
    double ProBase() const { return evaluador().ProBase; }
    double ProCelda() const { return evaluador().ProCelda; }
    double ProTot() const { return evaluador().ProTot; }
    const PremiseEvaluator& evaluador() const { return m_evaluacion.evaluator; }
    // The open bank's nutrient matrix, brought up to date.
    const NutrientMatrix& matrizNutrientes() { return m_evaluacion.matrizActual(*this); }

    // ---- Premise rows (PremiseRows)

    // The premise rows reload their nutrient descriptor from `Nut`.
    void CcaRefresh();
    void CcaClear() { CCA.clear(); }
    void CargaNutriente(tRegNut& n);
    // Adding rows makes the next evaluation rebuild its arrays.
    int CcaAdd(int n, int h, double min, double max);
    void CcaKill(int i);
    int CcaFind(int IdNut, tTipoCcaQ11 TipoCca) const;
    int CcaFindOrCreate(int IdNut, tTipoCcaQ11 TipoCca);
    void CcaReorden();
    void AnadirPremisasParaGraficoPastel_TRV();

    // ---- Totals for the reports and the pyramid (NutrientTotals)

    bool Rec_FindKey(tPlato& p);
    TotalesDia CalculaTotalesDia(int d);
    void CalculaIngestaDiaHora(const QString& Campo, int nDia, int nHora, double& TotDia, double& TotHora);
    // Fills TotBro; CalculandoTotBro is true meanwhile.
    void CalculaTotBro();
    std::vector<tTotBroReg> TotBro;
    bool CalculandoTotBro = false;
    void Piramide_Borrar() { Piramide.fill(0); }
    void Piramide_Llenar();
    std::array<double, NivelesPiramide> Piramide{};
    std::vector<tPirDes> PirDes;
    void CrearNutrientesNuevosTRV();
    int AgregarNutriente(const QString& Nombre);

    // ---- Files of earlier generations (OlderBankImport)

    // Loads a version-8 bank file (.VM8B) into the open bank; outside
    // ModoImportacionMerge the bank is emptied first.
    void ImportarBancoDeQ8(const QString& fn);
    // Adds one `Formatos` row made from a version-7 diet-type file (.vmp).
    void ImportarFormatoDe70(const QString& FilePath_VMP);

    // ---- Bank lookups, ids, change list and check (BankLookups, ChangeList, BankCheck)

    // Cached views: the same name gives the same cursor; dropped on closing.
    db::Cursor& GetTableWithIndex(const QString& table, const QString& vIndexFieldsNames,
                                  const QString& AditionalText = {});
    // A view of the caller's own (ForceNew).
    std::unique_ptr<db::Cursor> GetTableWithIndexNew(const QString& table, const QString& vIndexFieldsNames) const;
    TableViews& vistas() { return m_vistas; }
    QString GetRtlName(const QString& table, int id);
    static QString GetRecPhotoFileName(int recipeId);
    QString GetResumen();
    int NextIdABS(int tag);
    void DuplicaRelaciones(int tag, const QString& fn, int IdAct, int IdNew);
    // Fills CdsCambios with the rows changed or deleted from dtFRU on.
    void Llenar_CdsCambios(TDateTime dtFRU);
    std::vector<CambioReg> CdsCambios;
    QString Revisar();
    QString TraVM(const QString& n, const QString& def = {});
    QList<FormatoDeCampo> CargaFormatosDeCampos(const QStringList& fieldNames);
    static QString EncriptaRapidoVM(const QString& s, bool DesEncripta, const QString& Key = {});
    [[noreturn]] static void DblFindChanges();
    [[noreturn]] static void DblSendChanges();
    // Protein-origin values need no activation here.
    void ActivarProteinasAVS() {}

private:
    struct Key
    {
        QStringList fields;
        QString where;
        QString exists; // SELECT 1 of the row with that key
    };
    static Key makeKey(const BankSchema::Table& table);
    static Key keyOf(const BankSchema::Table& table);
    static QVariantList keyValues(const BankSchema::Table& table, int id1, int id2);
    const BankSchema::Table& tagged(int tag) const;
    bool rowExists(const BankSchema::Table& table, const QVariantList& key);
    void writeRow(const BankSchema::Table& table, const Valores& values);
    const QString& writeSql(const BankSchema::Table& table, const QStringList& names, bool update);
    void prepareTables();
    void prepareTable(const BankSchema::Table& table);
    void afterOpenTable(const BankSchema::Table& table);
    void numberDicRows();
    void ensureGroupsAndNutrients();
    void openCopy(const QString& fn, const QString& copy, bool createNew);
    void dropWorkingCopy();
    void closeDatabase();
    static db::Cursor& openView(const std::unique_ptr<db::Cursor>& view);
    TDateTime now() const;

    QString m_name;
    QString m_programFolder;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Cursor> m_nut;
    std::unique_ptr<db::Cursor> m_nutxOrden;
    std::unique_ptr<db::Cursor> m_nutxCampo;
    QString m_copiaTemporal;
    QString m_resumen;
    ModuleEvaluation m_evaluacion;
    // Write statements by table and column names: [0] inserts, [1] updates.
    std::array<QHash<QStringList, QString>, 2> m_writeSql;
    // After m_db: its cursors go before the database.
    TableViews m_vistas{*this};
};
