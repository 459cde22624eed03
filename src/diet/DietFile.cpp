#include "diet/DietFile.h"

#include "diet/BankFiles.h"
#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace BankSchema;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString NotaSalto = QStringLiteral("<13><10>");
// A "|" inside a note would split the plate's fields: it is stored as the
// record texts store it.
const QString NotaBarra = QStringLiteral("<124>");
const QString FormatoActual = QStringLiteral("VM11D");
const QString FormatoAnterior = QStringLiteral("VM10D");
constexpr int RepartoComidasAntiguoSlots = 6;

QString numero(double v)
{
    return FloatToGeneralText(v, u'.');
}

// A number written with ".": 0 when absent or invalid.
double leeNumero(const QString& text, double invalido = 0)
{
    double v = 0;
    return TryTextToFloat(text.trimmed(), v, u'.') ? v : invalido;
}

int leeEntero(const QString& text, int invalido = 0)
{
    double v = 0;
    if (!TryTextToFloat(text.trimmed(), v, u'.') || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
        return invalido;
    return int(std::lround(v));
}

QString textoBool(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Missing or anything but "True" reads as false: an older file without the
// key makes nobody pregnant.
bool leeBool(const QString& text)
{
    return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::array<bool, MealSlotCount> slotsEnUso(const TArrayComidas_Q11& comidas)
{
    std::array<bool, MealSlotCount> uso{};
    for (tComidaQ11 c : comidas)
        if (int(c) < MealSlotCount)
            uso[size_t(c)] = true;
    return uso;
}

// A source of key/text pairs: the `Lineas` of a file or the lines of a type.
using Lector = std::function<std::optional<QString>(const QString& key)>;

QString valor(const Lector& lee, const QString& key)
{
    return lee(key).value_or(QString());
}

// Reads the premise rows, meal rows and plates through a reader. Meal rows
// come first: the older per-meal shares depend on the slots in use.
struct CuerpoDieta
{
    tArrayCCa cca;
    TArrayComidas_Q11 comidas;
    tArrayPlatos platos;
};

int cuenta(const Lector& lee, const QString& key, bool obligatoria, const QString& donde)
{
    const std::optional<QString> text = lee(key);
    double v = 0;
    if (text && TryTextToFloat(text->trimmed(), v, u'.') && v >= 0 && v < 1e7)
        return int(std::lround(v));
    if (obligatoria)
        throw AppError(QStringLiteral("E9490UFMA: Invalid \"%1\" in \"%2\".").arg(key, donde));
    return 0;
}

TArrayComidas_Q11 leeComidas(const Lector& lee, bool obligatoria, const QString& donde)
{
    const int n = cuenta(lee, QStringLiteral("ComidasCount"), obligatoria, donde);
    TArrayComidas_Q11 comidas(size_t(n), cDesayuno_Q11);
    for (int i = 0; i < n; ++i)
        comidas[size_t(i)] = tComidaQ11(std::clamp(leeEntero(valor(lee, QStringLiteral("Comida%1").arg(i))), 0, int(c17_Q11)));
    return comidas;
}

tArrayCCa leePremisas(const Lector& lee, const TArrayComidas_Q11& comidas, bool obligatoria, const QString& donde)
{
    const int n = cuenta(lee, QStringLiteral("CcaCount"), obligatoria, donde);
    const auto uso = slotsEnUso(comidas);
    tArrayCCa cca;
    cca.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        cca.push_back(DietFile::LeePremisa(valor(lee, QStringLiteral("Cca%1").arg(i)), uso));
    return cca;
}

tArrayPlatos leePlatos(const Lector& lee, int columnas, bool obligatoria, const QString& donde)
{
    const int dias = cuenta(lee, QStringLiteral("DiasCount"), obligatoria, donde);
    tArrayPlatos platos(size_t(dias), std::vector<tPlato>(static_cast<size_t>(columnas)));
    for (int d = 0; d < dias; ++d)
        for (int j = 0; j < columnas; ++j)
            platos[size_t(d)][size_t(j)] = DietFile::LeePlato(valor(lee, QStringLiteral("Plato%1:%2").arg(d).arg(j)));
    return platos;
}

// ---------------------------------------------------------------- copies

// Copies bank rows from the working bank into the file being written, each
// row once, field by field between same-named fields.
class CopiaDeFilas
{
public:
    CopiaDeFilas(db::Database& origen, db::Database& destino) : m_origen(origen), m_destino(destino) {}

    // The rows of `tabla` whose `campo` equals id; false when none.
    bool copia(const QString& tabla, const QString& campo, const QVariant& id)
    {
        const Table& def = *tableByName(tabla);
        db::Query q(m_origen, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(db::quoteIdent(def.name), db::quoteIdent(campo)),
                    {id});
        bool alguna = false;
        QList<int> columnas; // the query's columns the table has, found once
        QString insert;
        while (q.next()) {
            if (!alguna) {
                QStringList nombres;
                QStringList marcas;
                for (int c = 0; c < q.columnCount(); ++c) {
                    const int at = def.fieldIndex(q.columnName(c));
                    if (at < 0)
                        continue;
                    columnas << c;
                    nombres << db::quoteIdent(def.fields[at].name);
                    marcas << QStringLiteral("?");
                }
                insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(db::quoteIdent(def.name), nombres.join(u','), marcas.join(u','));
            }
            QVariantList valores;
            for (int c : columnas)
                valores << q.value(c);
            m_destino.exec(insert, valores);
            alguna = true;
        }
        return alguna;
    }

    // A row of a keyed table, once.
    void una(const QString& tabla, int id)
    {
        if (id <= 0 || m_hechas[tabla].contains(id))
            return;
        m_hechas[tabla].insert(id);
        const Table& def = *tableByName(tabla);
        copia(def.name, def.fields.front().name, id);
    }

    void receta(int id)
    {
        if (id <= 0 || m_hechas[QStringLiteral("Rec")].contains(id))
            return;
        una(QStringLiteral("Rec"), id);
        copia(QStringLiteral("RecIng"), QStringLiteral("IdReceta"), id);
        for (int ing : ids(QStringLiteral("SELECT \"IdIngrediente\" FROM \"RecIng\" WHERE \"IdReceta\" = ?"), id))
            ingredienteDeLinea(ing);
    }

    void ingredienteDeLinea(int id)
    {
        if (id <= 0 || m_conEquivalencias.contains(id))
            return;
        m_conEquivalencias.insert(id);
        una(QStringLiteral("Ing"), id);
        copia(QStringLiteral("IngEqu"), QStringLiteral("IdIngrediente"), id);
        for (int e : ids(QStringLiteral("SELECT \"IdEquivalencia\" FROM \"IngEqu\" WHERE \"IdIngrediente\" = ?"), id))
            una(QStringLiteral("Equ"), e);
    }

    void nutrientesQueFaltan()
    {
        QSet<qint64> presentes;
        {
            db::Query q(m_destino, QStringLiteral("SELECT \"Id\" FROM \"Nut\""));
            while (q.next())
                presentes.insert(q.integer(0));
        }
        QList<int> ids;
        db::Query q(m_origen, QStringLiteral("SELECT \"Id\" FROM \"Nut\" ORDER BY \"Id\""));
        while (q.next())
            if (!q.isNull(0) && !presentes.contains(q.integer(0)))
                ids << int(q.integer(0));
        for (int id : ids)
            copia(QStringLiteral("Nut"), QStringLiteral("Id"), id);
    }

private:
    // The ids a query of the working bank gives for one id, read before any
    // row is copied.
    QList<int> ids(const QString& sql, int id)
    {
        QList<int> result;
        db::Query q(m_origen, sql, {id});
        while (q.next())
            result << int(q.integer(0));
        return result;
    }

    db::Database& m_origen;
    db::Database& m_destino;
    QHash<QString, QSet<int>> m_hechas;
    QSet<int> m_conEquivalencias;
};

void copiaFilasDeExclusiones(CopiaDeFilas& copia, const QString& exclusiones)
{
    QString texto = exclusiones;
    texto.replace(u'.', u'|');
    for (const QString& token : texto.split(u'|', Qt::SkipEmptyParts)) {
        const QString t = token.trimmed();
        if (t.size() < 2)
            continue;
        bool ok = false;
        const int id = t.mid(1).toInt(&ok);
        if (!ok)
            continue;
        switch (t.front().toUpper().unicode()) {
        case u'R': copia.una(QStringLiteral("Rec"), id); break;
        case u'I': copia.una(QStringLiteral("Ing"), id); break;
        case u'S': copia.una(QStringLiteral("Sit"), id); break;
        case u'P': copia.una(QStringLiteral("Pal"), id); break;
        case u'F': copia.una(QStringLiteral("Fam"), id); break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------- actions

struct DietaLeida
{
    TDieta_Q11 dieta;
    tArrayCCa cca;
    QString nombrePaciente;
    bool esFitness = false;
};

DietaLeida leeFichero(TVM_Q11& fichero, const QString& ruta)
{
    const Lector lee = [&](const QString& key) -> std::optional<QString> {
        db::Query q(fichero.database(), QStringLiteral("SELECT \"Texto\" FROM \"Lineas\" WHERE \"Key\" = ?"), {key});
        if (q.next())
            return q.text(0);
        return std::nullopt;
    };
    const QString formato = valor(lee, QStringLiteral("Formato"));
    if (formato != FormatoActual && formato != FormatoAnterior)
        throw AppError(QStringLiteral("E9320UFMA: String \"Formato\" not suported. \"") + formato + u'"');

    DietaLeida r;
    TDieta_Q11& d = r.dieta;
    r.esFitness = leeBool(valor(lee, QStringLiteral("EsFitness")));
    d.FechaInicio = leeNumero(valor(lee, QStringLiteral("FechaInicio")));
    r.nombrePaciente = valor(lee, QStringLiteral("NombrePaciente"));
    d.Hombre = leeBool(valor(lee, QStringLiteral("Hombre")));
    d.Edad = leeEntero(valor(lee, QStringLiteral("Edad")));
    d.Gestacion = leeBool(valor(lee, QStringLiteral("Gestacion")));
    d.Lactancia = leeBool(valor(lee, QStringLiteral("Lactancia")));
    d.Peso = leeEntero(valor(lee, QStringLiteral("Peso")));
    d.Altura = leeEntero(valor(lee, QStringLiteral("Altura")));
    d.Familia = valor(lee, QStringLiteral("Familia")).replace(u'|', u',');
    d.Exclusiones = valor(lee, QStringLiteral("Exclusiones"));
    d.ComidasTextos = valor(lee, QStringLiteral("ComidasTextos"));
    d.DataBank.Fichero = valor(lee, QStringLiteral("DataBank.Fichero"));
    d.DataBank.FileAge = leeEntero(valor(lee, QStringLiteral("DataBank.FileAge")), -1);
    d.FechaDeCierre = leeNumero(valor(lee, QStringLiteral("FechaDeCierre")));
    d.Comidas = leeComidas(lee, false, ruta);
    r.cca = leePremisas(lee, d.Comidas, false, ruta);
    d.Platos = leePlatos(lee, int(d.Comidas.size()), false, ruta);
    return r;
}

// The bank named by the diet: read-only when it is missing or changed since
// the diet was saved.
void conectaBancoDeDieta(DietDocument& doc, DietFileContext& ctx, TVM_Q11& fichero, const QString& ruta,
                         const TDataBank& banco)
{
    TVM_Q11& vm = ctx.vm;
    const QString rutaBanco = BankFiles::RutaBancoDeDieta(vm.DirBancos, banco.Fichero);
    const bool sinBanco = rutaBanco.isEmpty() || !QFileInfo(rutaBanco).isFile();
    if (sinBanco || DietFile::FileAge(rutaBanco) != banco.FileAge) {
        fichero.CloseBDA();
        vm.OpenBDAComoTemporal(ruta, QStringLiteral("FrmMainABS_READONLY"), false);
        vm.BancoActual = rutaBanco.isEmpty() ? QDir(vm.DirBancos).filePath(DietFile::NombreDeFichero(banco.Fichero)) : rutaBanco;
        doc.ModoReadOnly = true;
        return;
    }
    // A module left on a read-only diet's own rows goes back to a bank.
    const bool otroBanco = DietFile::NombreDeFichero(vm.BancoActual).compare(DietFile::NombreDeFichero(rutaBanco), Qt::CaseInsensitive) != 0;
    if (otroBanco || vm.EsUnaDieta || !vm.estaAbierta())
        ctx.conectarBanco(rutaBanco);
    doc.ModoReadOnly = false;
}

void cargar(DietDocument& doc, DietFileContext& ctx, const QString& fp)
{
    const QString ruta = DietFile::RutaAbsoluta(ctx.carpetaPrograma, fp);
    const QFileInfo info(ruta);
    if (!info.isFile() || info.size() == 0)
        throw AppError(QStringLiteral("E9326UFMA: File not found or empty. \"") + ruta + u'"');

    // Read through a working copy: opening a file writes to it, and a diet
    // that was only looked at must not count as changed for synchronisation.
    TVM_Q11 fichero(QStringLiteral("CargarDieta"), ctx.carpetaPrograma);
    fichero.OpenBDAComoTemporal(ruta, QStringLiteral("CargarDieta"), false);
    DietaLeida leida = leeFichero(fichero, ruta);
    conectaBancoDeDieta(doc, ctx, fichero, ruta, leida.dieta.DataBank);
    fichero.CloseBDA();

    // Everything was read: the window's diet is replaced.
    ctx.vm.Dieta = std::move(leida.dieta);
    ctx.vm.CCA = std::move(leida.cca);
    doc.EsDietaFitness = leida.esFitness;
    doc.NombrePaciente = leida.nombrePaciente;
    doc.UltimoTipoCargado.clear();
    doc.GuardarActivo = false;
}

void escribeDieta(TVM_Q11& destino, const DietDocument& doc, DietFileContext& ctx, int semana)
{
    TVM_Q11& vm = ctx.vm;
    const TDieta_Q11& d = vm.Dieta;
    const DietFile::RangoDias dias = DietFile::DiasDeSemana(d.GetNumDias(), semana);
    TDateTime inicio = d.FechaInicio;
    if (semana > 0)
        inicio = (d.FechaInicio != 0 ? d.FechaInicio : ctx.hoy()) + DietFile::DiasPorSemana * (semana - 1);

    const auto pon = [&](const QString& key, const QString& text) { destino.PostEnLineas(key, text); };
    const auto ponNumero = [&](const QString& key, double v) { pon(key, numero(v)); };

    ponNumero(QStringLiteral("FechaInicio"), inicio);
    pon(QStringLiteral("NombrePaciente"), doc.NombrePaciente);
    pon(QStringLiteral("Hombre"), textoBool(d.Hombre));
    ponNumero(QStringLiteral("Edad"), d.Edad);
    pon(QStringLiteral("Gestacion"), textoBool(d.Gestacion));
    pon(QStringLiteral("Lactancia"), textoBool(d.Lactancia));
    ponNumero(QStringLiteral("Peso"), d.Peso);
    ponNumero(QStringLiteral("Altura"), d.Altura);
    pon(QStringLiteral("Familia"), QString(d.Familia).replace(u',', u'|'));
    pon(QStringLiteral("Exclusiones"), d.Exclusiones);
    pon(QStringLiteral("ComidasTextos"), d.ComidasTextos);
    pon(QStringLiteral("DataBank.Fichero"), d.DataBank.Fichero);
    ponNumero(QStringLiteral("DataBank.FileAge"), d.DataBank.FileAge);
    ponNumero(QStringLiteral("CcaCount"), double(vm.CCA.size()));
    ponNumero(QStringLiteral("FechaDeCierre"), d.FechaDeCierre);
    for (size_t i = 0; i < vm.CCA.size(); ++i)
        pon(QStringLiteral("Cca%1").arg(i), DietFile::TextoDePremisa(vm.CCA[i]));
    ponNumero(QStringLiteral("ComidasCount"), double(d.Comidas.size()));
    for (size_t i = 0; i < d.Comidas.size(); ++i)
        ponNumero(QStringLiteral("Comida%1").arg(i), int(d.Comidas[i]));
    ponNumero(QStringLiteral("DiasCount"), dias.cuantos);
    for (int k = 0; k < dias.cuantos; ++k) {
        const auto& dia = d.Platos[size_t(dias.primero + k)];
        for (size_t j = 0; j < d.Comidas.size(); ++j)
            pon(QStringLiteral("Plato%1:%2").arg(k).arg(j), DietFile::TextoDePlato(j < dia.size() ? dia[j] : tPlato{}));
    }

    // The bank rows the written days and the exclusions name (none without a bank).
    if (vm.estaAbierta()) {
        CopiaDeFilas copia(vm.database(), destino.database());
        for (int k = 0; k < dias.cuantos; ++k)
            for (const tPlato& p : d.Platos[size_t(dias.primero + k)])
                copia.una(QStringLiteral("Gru"), p.Grupo);
        for (int k = 0; k < dias.cuantos; ++k)
            for (const tPlato& p : d.Platos[size_t(dias.primero + k)])
                copia.receta(p.Receta);
        copiaFilasDeExclusiones(copia, d.Exclusiones);
        if (ctx.hayListaMedicacion)
            copia.nutrientesQueFaltan();
    }

    pon(QStringLiteral("Formato"), FormatoActual);
    pon(QStringLiteral("EsFitness"), textoBool(vm.EsBancoFitness));
    pon(QStringLiteral("EsPrivado"), textoBool(vm.EsBancoPrivado));
}

void guardar(DietDocument& doc, DietFileContext& ctx, const QString& fp, int semana)
{
    TVM_Q11& vm = ctx.vm;
    const QString ruta = DietFile::RutaAbsoluta(ctx.carpetaPrograma, fp);
    // A read-only diet keeps the bank it names and the stamp it recorded; a
    // connected diet records the working bank as it is now.
    if (!doc.ModoReadOnly) {
        const QString banco = DietFile::NombreDeFichero(vm.BancoActual);
        vm.Dieta.DataBank.Fichero = banco;
        vm.Dieta.DataBank.FileAge = banco.isEmpty() ? -1 : DietFile::FileAge(QDir(vm.DirBancos).filePath(banco));
    }

    TVM_Q11 destino(QStringLiteral("GuardarDieta"), ctx.carpetaPrograma);
    destino.OpenBDAComoTemporal(ruta, QStringLiteral("GuardarDieta"), true);
    {
        db::Database::Transaction tx(destino.database());
        destino.database().exec(QStringLiteral("DELETE FROM \"Gru\""));
        escribeDieta(destino, doc, ctx, semana);
        tx.commit();
    }
    destino.SaveBDATemporal(ruta);
    doc.GuardarActivo = false;
}

QString lineasDeTipo(const QString& cuentaKey, int n, const QStringList& lineas)
{
    return cuentaKey + u'=' + QString::number(n) + (lineas.isEmpty() ? QString() : CRLF + lineas.join(CRLF));
}

Lector lectorDeLista(const QString& texto)
{
    QHash<QString, QString> valores;
    for (const QString& linea : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts)) {
        const int igual = linea.indexOf(u'=');
        if (igual > 0)
            valores.insert(linea.left(igual).trimmed().toLower(), linea.mid(igual + 1));
    }
    return [valores](const QString& key) -> std::optional<QString> {
        const auto it = valores.constFind(key.toLower());
        if (it == valores.constEnd())
            return std::nullopt;
        return *it;
    };
}

struct FilaDeTipo
{
    qint64 rowid = 0;
    QVariant id;
    QString nombre;
};

std::optional<FilaDeTipo> buscaTipo(db::Database& db, const QString& nombre)
{
    db::Query q(db, QStringLiteral("SELECT rowid, \"ID\", \"Nombre\" FROM \"Formatos\" ORDER BY rowid"));
    while (q.next())
        if (q.text(2).compare(nombre, Qt::CaseInsensitive) == 0)
            return FilaDeTipo{q.integer(0), q.value(1), q.text(2)};
    return std::nullopt;
}

void cargarTipo(DietDocument& doc, DietFileContext& ctx, const QString& nombre)
{
    TVM_Q11& vm = ctx.vm;
    if (!vm.estaAbierta() || !vm.database().tableExists(QStringLiteral("Formatos")))
        throw AppError(QStringLiteral("E9486UFMA: Table \"Formatos\" is close."));
    const std::optional<FilaDeTipo> fila = buscaTipo(vm.database(), nombre);
    if (!fila)
        throw AppError(QStringLiteral("E9489UFMA: Format \"") + nombre + QStringLiteral("\" not found."));
    db::Query q(vm.database(), QStringLiteral("SELECT \"Exclusiones\", \"ComidasTextos\", \"ListaCCA\", \"ListaComidas\", "
                                              "\"ListaPlatos\" FROM \"Formatos\" WHERE rowid = ?"),
                {fila->rowid});
    q.next();

    TDieta_Q11 d = vm.Dieta;
    tArrayCCa cca = vm.CCA;
    d.FechaDeCierre = 0;
    if (!ctx.premisasBloqueadas)
        d.Exclusiones = q.text(0);
    d.ComidasTextos = q.text(1);
    d.Comidas = leeComidas(lectorDeLista(q.text(3)), true, nombre);
    if (!ctx.premisasBloqueadas)
        cca = leePremisas(lectorDeLista(q.text(2)), d.Comidas, true, nombre);
    d.Platos = leePlatos(lectorDeLista(q.text(4)), int(d.Comidas.size()), true, nombre);

    vm.Dieta = std::move(d);
    vm.CCA = std::move(cca);
    doc.UltimoTipoCargado = fila->nombre;
}

void guardarComoTipo(DietFileContext& ctx, const QString& nombre)
{
    TVM_Q11& vm = ctx.vm;
    const DietFile::ListasDeTipo listas = DietFile::ListasDeDieta(vm.Dieta, vm.CCA);
    db::Database::Transaction tx(vm.database());
    const std::optional<FilaDeTipo> fila = buscaTipo(vm.database(), nombre);
    int id = 0;
    if (fila && !fila->id.isNull()) {
        id = fila->id.toInt();
    } else {
        id = vm.NextIdABS(TagFormatos);
        if (fila)
            vm.database().exec(QStringLiteral("UPDATE \"Formatos\" SET \"ID\" = ? WHERE rowid = ?"), {id, fila->rowid});
    }
    vm.PostRow(TagFormatos, {{QStringLiteral("ID"), id},
                             {QStringLiteral("Nombre"), nombre},
                             {QStringLiteral("Exclusiones"), vm.Dieta.Exclusiones},
                             {QStringLiteral("ComidasTextos"), vm.Dieta.ComidasTextos},
                             {QStringLiteral("ListaCCA"), listas.ListaCCA},
                             {QStringLiteral("ListaComidas"), listas.ListaComidas},
                             {QStringLiteral("ListaPlatos"), listas.ListaPlatos}});
    tx.commit();
}

void nueva(DietDocument& doc, DietFileContext& ctx)
{
    ctx.vm.Dieta = DietFile::DietaNueva();
    ctx.vm.CCA = DietFile::PremisasNuevas();
    doc.UltimoTipoCargado.clear();
    doc.NombrePaciente.clear();
}

} // namespace

DietFileContext::DietFileContext(TVM_Q11& module, const QString& programFolder)
    : vm(module), carpetaPrograma(programFolder)
{
    hoy = [] { return Today(); };
    conectarBanco = [this](const QString& rutaBanco) {
        const QFileInfo info(rutaBanco);
        if (!info.isFile() || info.size() == 0)
            throw AppError(QStringLiteral("E9765UFMA: File not found or empty. ") + info.fileName());
        vm.OpenBDAComoTemporal(rutaBanco, QStringLiteral("FrmMainABS"), false);
    };
}

void CargarGuardarDietaABS(DietDocument& doc, DietFileContext& ctx, const QString& fp, TCGDietaAccion ac, int Semana)
{
    doc.EnElCloseQuerySePulsoNoGuardar = false;
    switch (ac) {
    case cgCargar: cargar(doc, ctx, fp); break;
    case cgGuardar: guardar(doc, ctx, fp, Semana); return;
    case cgNueva: nueva(doc, ctx); break;
    case cgCargarFormato: cargarTipo(doc, ctx, fp); break;
    case cgGuardarComoFormato: guardarComoTipo(ctx, fp); return;
    }
    // Finish of the loads.
    if (ctx.vm.estaAbierta())
        ctx.vm.CcaRefresh();
    if (ctx.alTerminar)
        ctx.alTerminar(ac);
    if (ac == cgCargar || ac == cgNueva)
        doc.FullFilePath = fp;
}

namespace DietFile {

QString RutaAbsoluta(const QString& carpetaPrograma, const QString& fp)
{
    QString p = fp;
    p.replace(u'\\', u'/');
    return QDir::isAbsolutePath(p) ? p : QDir(carpetaPrograma).filePath(p);
}

QString NombreDeFichero(const QString& path)
{
    QString p = path;
    return QFileInfo(p.replace(u'\\', u'/')).fileName();
}

std::int32_t FileAge(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    const QDateTime t = info.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    const quint32 packed = (quint32(std::max(d.year() - 1980, 0)) << 25) | (quint32(d.month()) << 21)
                           | (quint32(d.day()) << 16) | (quint32(h.hour()) << 11) | (quint32(h.minute()) << 5)
                           | quint32(h.second() / 2);
    return std::int32_t(packed);
}

RangoDias DiasDeSemana(int numDias, int semana)
{
    if (semana <= 0)
        return {0, numDias};
    const int primero = DiasPorSemana * (semana - 1);
    return {std::min(primero, numDias), std::clamp(numDias - primero, 0, DiasPorSemana)};
}

int NumeroDeSemanas(int numDias)
{
    return numDias <= 0 ? 0 : (numDias + DiasPorSemana - 1) / DiasPorSemana;
}

QString TextoDePremisa(const tCcaRegQ11& r)
{
    QString s = QString::number(r.Nut.Id) + u'|' + QString::number(r.Hora) + u'|' + numero(r.Min) + u'|';
    const auto reparto = [](const auto& valores) {
        QString t;
        for (double v : valores)
            t += u'~' + QString::number(std::lround(v));
        return t;
    };
    if (r.EsRepartoDias())
        s += reparto(r.RepDia);
    else if (r.EsRepartoComidas())
        s += reparto(r.RepCom);
    else
        s += numero(r.Max);
    return s + u'|' + numero(r.Real) + u'|' + numero(r.Error) + u'|';
}

tCcaRegQ11 LeePremisa(const QString& texto, const std::array<bool, MealSlotCount>& comidasEnUso)
{
    const QStringList f = texto.split(u'|');
    const auto campo = [&](int i) { return i < f.size() ? f[i] : QString(); };
    tCcaRegQ11 r;
    r.Nut.Id = leeEntero(campo(0), 0);
    r.Hora = leeEntero(campo(1), -1);
    r.Min = leeNumero(campo(2), -1);
    const QString cuarto = campo(3);
    const auto reparto = [&](auto& valores) {
        const QStringList partes = cuarto.split(u'~', Qt::SkipEmptyParts);
        for (size_t i = 0; i < valores.size(); ++i)
            valores[i] = i < size_t(partes.size()) ? leeEntero(partes[qsizetype(i)]) : 0;
    };
    if (r.EsRepartoDias()) {
        reparto(r.RepDia);
    } else if (r.EsRepartoComidas()) {
        if (cuarto.startsWith(u'~')) {
            reparto(r.RepCom);
        } else {
            // Older files: two digits per slot of the first six, in one number.
            const QString digitos = QString::number(qint64(std::llround(std::max(leeNumero(cuarto), 0.0)))).rightJustified(12, u'0').right(12);
            for (int k = 0; k < RepartoComidasAntiguoSlots; ++k)
                if (comidasEnUso[size_t(k)])
                    r.RepCom[size_t(k)] = digitos.mid(2 * k, 2).toInt();
        }
    } else {
        r.Max = leeNumero(cuarto, -1);
    }
    r.Real = leeNumero(campo(4), -1);
    r.Error = leeNumero(campo(5), -1);
    return r;
}

QString TextoDePlato(const tPlato& p)
{
    QString nota = p.Nota;
    nota.replace(u'|', NotaBarra).replace(CRLF, NotaSalto);
    QString s = QString::number(p.Grupo) + u'|' + QString::number(p.Receta) + u'|' + QString::number(p.Gramos) + u'|'
                + QString::number(p.Bloqueado) + u'|' + nota + u'|' + QString::number(p.Resaltar) + u'|'
                + (p.DiaLibre ? QStringLiteral("-1") : QStringLiteral("0")) + u'|';
    for (const tPremisaPlato& pp : p.PremisasPlato)
        s += FloatToGeneralText(pp.Objetivo) + u'|';
    return s;
}

tPlato LeePlato(const QString& texto)
{
    const QStringList f = texto.split(u'|');
    const auto campo = [&](int i) { return i < f.size() ? f[i] : QString(); };
    tPlato p;
    p.Grupo = leeEntero(campo(0));
    p.Receta = leeEntero(campo(1));
    p.Gramos = leeEntero(campo(2));
    p.Bloqueado = leeEntero(campo(3));
    p.Nota = QString(campo(4)).replace(NotaSalto, CRLF).replace(NotaBarra, QStringLiteral("|"));
    p.Resaltar = leeEntero(campo(5));
    p.DiaLibre = leeEntero(campo(6)) != 0;
    for (int i = 0; i < 4; ++i)
        p.PremisasPlato[size_t(i)].Objetivo = float(StrToFloatAny(campo(7 + i), 0));
    return p;
}

TDieta_Q11 DietaNueva()
{
    TDieta_Q11 d;
    d.Comidas = {cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11,
                 cCena_Q11,     cCena_Q11,        cCena_Q11};
    d.Platos.assign(7, std::vector<tPlato>(d.Comidas.size()));
    for (auto& dia : d.Platos)
        for (size_t j = 0; j < dia.size(); ++j)
            dia[j].Grupo = GruposDietaNueva[j];
    return d;
}

tArrayCCa PremisasNuevas()
{
    tArrayCCa cca;
    for (int nut = 1; nut <= 4; ++nut) {
        tCcaRegQ11 rango;
        rango.Nut.Id = nut;
        rango.Hora = CcaMarker::HoraDia;
        rango.Min = 0;
        rango.Max = CcaMarker::SinMaximo;
        cca.push_back(rango);
        tCcaRegQ11 reparto;
        reparto.Nut.Id = nut;
        reparto.SetTipo(tcRepartoComidas_Q11);
        cca.push_back(reparto);
    }
    return cca;
}

ListasDeTipo ListasDeDieta(const TDieta_Q11& dieta, const tArrayCCa& cca)
{
    ListasDeTipo l;
    QStringList lineas;
    for (size_t i = 0; i < cca.size(); ++i)
        lineas << QStringLiteral("Cca%1=").arg(i) + TextoDePremisa(cca[i]);
    l.ListaCCA = lineasDeTipo(QStringLiteral("CcaCount"), int(cca.size()), lineas);
    lineas.clear();
    for (size_t i = 0; i < dieta.Comidas.size(); ++i)
        lineas << QStringLiteral("Comida%1=%2").arg(i).arg(int(dieta.Comidas[i]));
    l.ListaComidas = lineasDeTipo(QStringLiteral("ComidasCount"), int(dieta.Comidas.size()), lineas);
    lineas.clear();
    for (size_t d = 0; d < dieta.Platos.size(); ++d)
        for (size_t j = 0; j < dieta.Comidas.size(); ++j)
            lineas << QStringLiteral("Plato%1:%2=").arg(d).arg(j)
                          + TextoDePlato(j < dieta.Platos[d].size() ? dieta.Platos[d][j] : tPlato{});
    l.ListaPlatos = lineasDeTipo(QStringLiteral("DiasCount"), int(dieta.Platos.size()), lineas);
    return l;
}

QStringList NombresDeTipos(TVM_Q11& vm)
{
    QStringList nombres;
    db::Query q(vm.database(), QStringLiteral("SELECT \"Nombre\" FROM \"Formatos\""));
    while (q.next())
        if (!q.text(0).trimmed().isEmpty())
            nombres << q.text(0);
    std::sort(nombres.begin(), nombres.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return nombres;
}

} // namespace DietFile
