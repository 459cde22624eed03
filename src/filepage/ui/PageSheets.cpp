/*
 * Loads a patient's rows on demand and keeps them until a reload or until they are forgotten. Each
 * loader fills its cached value on the first call or when asked to reload, and the cash,
 * appointment, attachment and survey loaders also refill the matching dataset. The render
 * environment hands these loaders to the sheets as callbacks, so a sheet that isn't drawn asks for
 * nothing. A cash load also marks its balance as waiting to be stored, which is done by a separate
 * call after the render. The patient id is read from the facade at each use, so the cached rows
 * must be forgotten when the patient changes.
 */
#include "filepage/ui/PageSheets.h"
#include "filepage/PatientPhoto.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/MedicinesSelection.h"
#include "patients/SectionLoaderDataSets.h"
#include "patients/TanitaFields.h"
#include "platform/dataset/DataSet.h"
#include "shell/SettingsStore.h"
#include "core/UnitModDic.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QDir>
#include <QFile>
#include <QDebug>

#include <exception>

PageSheets::PageSheets(ShellContext& context, PatientPageState& state) : m_context(context), m_state(state)
{
    // The datasets exist from the start, because the header's accessors dereference them even when
    // nothing has been loaded yet.
    for (auto* ds : {&m_cdsCaja, &m_cdsCitas, &m_cdsAdjuntos, &m_cdsEncuesta[0], &m_cdsEncuesta[1]})
        *ds = std::make_unique<dataset::DataSet>();
    // bancoActual is looked up when the bank asks for its path, not here, so the page can set it
    // after construction; until then the path is an empty string.
    m_banco = std::make_unique<ConditionsBank>([this] { return bancoActual ? bancoActual() : QString(); },
                                               m_context.dataRoot(), QStringLiteral("ChdScroll"));
}

// Defined here and not in the header, where DataSet is only declared: unique_ptr needs the
// complete type to delete it.
PageSheets::~PageSheets() = default;

QString PageSheets::patientId() const
{
    return QString::number(m_context.facade().IdPacienteActual());
}

const CashEntries& PageSheets::CdsCaja(bool reload)
{
    // The returned reference points into the cache, so it must not be kept across Olvida, and a
    // reload changes the rows behind it.
    if (reload || !m_caja) {
        m_caja = CargarCaja(m_context.facade(), patientId());
        LlenaCdsCaja(*m_cdsCaja, *m_caja);
        m_state.Caja_Saldo = FromCurrency(m_caja->saldo);
        // With no patient open the id is not above 0 and there is no record to store a balance in,
        // so nothing is left pending.
        m_saldoPendiente = m_context.facade().IdPacienteActual() > 0;
    }
    return *m_caja;
}

const std::vector<AppointmentRow>& PageSheets::CdsCitas(bool reload)
{
    if (reload || !m_citas) {
        AppointmentEnv env;
        env.consultaUsuario = m_context.session().GetConsultaInt();
        env.nombreConsulta = [this](int i) { return m_context.facade().GetNombreConsulta(i); };
        env.tra = [this](const QString& s) { return m_context.dictionary().Tra(s, s, true); };
        m_citas = CargarCitas(m_context.facade(), patientId(), env);
        LlenaCdsCitas(*m_cdsCitas, *m_citas);
    }
    return *m_citas;
}

const std::vector<AttachmentRow>& PageSheets::CdsAdjuntos(bool reload)
{
    if (reload || !m_adjuntos) {
        m_adjuntos = CargarAdjuntos(m_context.facade(), patientId());
        LlenaCdsAdjuntos(*m_cdsAdjuntos, *m_adjuntos);
    }
    return *m_adjuntos;
}

const std::vector<SurveyRow>& PageSheets::CdsEncuesta(bool fitness, bool reload)
{
    // Slot 0 holds the general survey and slot 1 the fitness one. The datasets use the same index,
    // which the header's accessors rely on.
    std::optional<std::vector<SurveyRow>>& rows = m_encuesta[fitness ? 1 : 0];
    if (reload || !rows) {
        rows = fitness ? CargarCaracteristicasFitness(m_context.facade(), patientId())
                       : CargarCaracteristicas(m_context.facade(), patientId());
        LlenaCdsEncuesta(*m_cdsEncuesta[fitness ? 1 : 0], *rows);
    }
    return *rows;
}

QString PageSheets::Notas(bool privadas, bool reload)
{
    // Slot 1 is the private text. An empty note still counts as loaded, because the optional tells
    // "not read yet" from "read and empty".
    std::optional<QString>& text = m_notas[privadas ? 1 : 0];
    if (reload || !text)
        text = CargarNotas(m_context.moduleHooks().dataFolderFiles, patientId(), privadas);
    return *text;
}

void PageSheets::Olvida()
{
    // Drops the cached values but not the dataset contents, which stay until the next load refills
    // them. The data table is closed separately, and the typology pictures stay because they don't
    // depend on the patient.
    m_caja.reset();
    m_citas.reset();
    m_adjuntos.reset();
    m_encuesta[0].reset();
    m_encuesta[1].reset();
    m_notas[0].reset();
    m_notas[1].reset();
    // Needed because the balance is stored under the id current at that moment: a flag left over
    // could pair one patient's load with another's id.
    m_saldoPendiente = false;
}

bool PageSheets::GuardaSaldoPendiente()
{
    if (!m_saldoPendiente || !m_caja)
        return false;
    // Cleared before the attempt, so a failed store is logged once and not repeated after every
    // render; the next cash load sets it again.
    m_saldoPendiente = false;
    try {
        return GuardaSaldoSiDifiere(m_context.facade(), patientId(), m_caja->saldo);
    } catch (const std::exception& e) {
        LogLoaderLine(QStringLiteral("File page: the balance of %1 was not stored: %2")
                          .arg(patientId(), QString::fromLocal8Bit(e.what())));
        return false;
    }
}

SheetEnv PageSheets::env()
{
    // The callbacks capture this and the state goes in as a pointer, so the environment must not
    // outlive this object or the page state.
    SheetEnv env;
    env.state = &m_state;
    env.hoy = NowLocal();
    env.variasConsultas = m_context.session().GetNumConsultas() > 1;
    env.nombreConsulta = [this](int i) { return m_context.facade().GetNombreConsulta(i); };
    // The reference return type has to be written out: a lambda without it would return a copy,
    // and the caller's reference would not point into the cache.
    env.caja = [this](bool reload) -> const CashEntries& { return CdsCaja(reload); };
    env.citas = [this](bool reload) -> const std::vector<AppointmentRow>& { return CdsCitas(reload); };
    env.adjuntos = [this](bool reload) -> const std::vector<AttachmentRow>& { return CdsAdjuntos(reload); };
    env.encuesta = [this](bool fitness, bool reload) -> const std::vector<SurveyRow>& {
        return CdsEncuesta(fitness, reload);
    };
    env.notas = [this](bool privadas, bool reload) { return Notas(privadas, reload); };
    // A failure to open the bank ends here as a log line, so it doesn't break off the action that
    // asked for it.
    env.abrirBancoCondiciones = [this] {
        try {
            m_banco->Abrir();
        } catch (const std::exception& e) {
            LogLoaderLine(QStringLiteral("File page: the food bank of the diet conditions was not opened: %1")
                              .arg(QString::fromLocal8Bit(e.what())));
        }
    };
    env.nombreDeFila = [this](const QString& table, int id) { return m_banco->nombreDeFila(table, id); };
    env.nombreMedicamento = NombreDeMedicamento(m_context.moduleTable<InteractionDrugsLink>());
    env.condicionesDietaStr = [this](const QString& text) { CondicionesDietaStr = text; };
    // Returns a null image when there is no file hook, no photo, a failed read or bytes that don't
    // decode, so the caller has one case to test.
    env.foto = [this]() -> QImage {
        DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
        const QString file = m_context.facade().GetPathAdjuntosWID(patientId()) + NombreFotoFicha();
        QByteArray bytes;
        try {
            if (!files || !files->fileExists(file, true) || !files->cargaFicheroBytes(file, bytes))
                return {};
        } catch (const std::exception&) {
            return {};
        }
        return QImage::fromData(bytes);
    };
    env.tipologia = [this](const QString& code) -> QImage {
        // Each code is looked up on disk once. A missing bitmap is cached as a null image too, so
        // a file added later isn't seen by this object.
        auto it = m_tipologias.find(code);
        if (it == m_tipologias.end()) {
            const QString file = QDir(m_context.dataRoot()).filePath(QStringLiteral("Ibody/") + code + QStringLiteral(".bmp"));
            it = m_tipologias.emplace(code, QFile::exists(file) ? QImage(file) : QImage()).first;
        }
        return it->second;
    };
    env.iconoPaciente = [](Canvas& canvas, const QRect& r) {
        DlgVectorRenders()->RenderIcon(canvas, QStringLiteral("Paciente"), r.width(), r.height(), r.x(), r.y(), true, false);
    };
    return env;
}

DataTableInput PageSheets::EntradaDeTabla()
{
    DataTableInput in;
    RecordFacade& facade = m_context.facade();
    dataset::DataSet& registros = facade.Registros();
    if (registros.active()) {
        dataset::DataSet cursor;
        // Walks a clone, so that the shared dataset's own current record isn't moved. An inactive
        // dataset simply gives no records.
        cursor.cloneCursor(registros);
        for (cursor.first(); !cursor.eof(); cursor.next())
            in.registros.push_back({cursor.fieldByName(u"Fecha").asFloat(), cursor.fieldByName(u"Tabla").asString(),
                                    cursor.fieldByName(u"Campos").asString()});
        // In the order the records were added: by date.
        std::stable_sort(in.registros.begin(), in.registros.end(),
                         [](const VisitRecord& a, const VisitRecord& b) { return a.Fecha < b.Fecha; });
    }
    // GetList returns ids joined by "|"; skipping empty parts makes an empty answer give no rows
    // instead of one blank id.
    for (const QString& id : facade.GetList(17000001, 0, {}, QStringLiteral("Orden"), {}).split(u'|', Qt::SkipEmptyParts)) {
        const QString r = facade.GetReg(id);
        in.parametros.push_back({id, GetRegStr(r, QStringLiteral("Nombre")), GetRegStr(r, QStringLiteral("Unidad")),
                                 GetRegStr(r, QStringLiteral("Formato"))});
    }
    // Both conditions go into one filter: for patient 57 it reads
    // <124>Ref:57<124>;<124>Tabla:Valores<124>.
    const QString con = QStringLiteral("<124>Ref:") + patientId() + QStringLiteral("<124>;<124>Tabla:Valores<124>");
    for (const QString& id : facade.GetList(13000001, 0, con, QStringLiteral("Fecha"), {}).split(u'|', Qt::SkipEmptyParts)) {
        const QString r = facade.GetReg(id);
        if (!r.isEmpty())
            in.valores.push_back(r);
    }
    // From here on the input takes the page's current state and settings, so a later change to
    // them shows only in a table built afterwards.
    in.regFichaPaciente = m_state.RegFichaPaciente;
    in.catalogo = &CamposTanita();
    in.ocultarImpedancias = m_context.settings().Live().Ajustes.BtnChkOcultarImpedanciasYaf;
    in.mostrarDiferencias = MostrarDiferenciasEnLaTabla;
    in.idiomaTraducido = !m_context.dictionary().Idioma.isEmpty();
    in.usarMasaMuscularTotal = m_context.settings().Live().Ajustes.BtnChkUsarMasaMuscularTotal;
    in.esInBody = m_state.EsInBody;
    in.tra = [this](const QString& s) { return m_context.dictionary().Tra(s, s, true); };
    return in;
}

void PageSheets::LlenarTablaDeDatosTRV()
{
    // An open table is left as it is, even if records or settings have changed; CerrarTablaDeDatos
    // must run first to get a new one.
    if (m_tabla.open)
        return;
    m_tabla = LlenarTablaDeDatos(EntradaDeTabla());
}
