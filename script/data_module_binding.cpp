/*
 * Exposes a data module to a script environment through a Binding that is parented to the module.
 * The Binding registers the TDataModuleMain class and one instance of it, wraps each module query
 * and a ConfigurationView as TADOQuery objects, and fills the global script services with closures
 * that call the module. When the connection changes, it deletes the scope holding script-made
 * queries and rebinds the wrapped objects, matched by lower-cased name, to the new connection's
 * queries. Its destructor clears the services and detaches the wrapped objects, so later script
 * use raises an error instead of reaching a destroyed module.
 */
#include "script/data_module_binding.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/numbering/next_database_id.h"
#include "data/services/inet_url.h"
#include "data/services/send_email.h"
#include "script/classes.h"
#include "script/convert.h"
#include "script/dataset_classes.h"
#include "script/environment.h"
#include "script/errors.h"
#include "script/qscript.h"
#include "script/runtime.h"
#include "signing/binding/xml_signature.h"

#include <QPointer>

namespace velmora::script {

namespace {

using recordset::DataSetState;
using recordset::Query;
using recordset::RecordSet;

// The configuration record as a one-row record set. It is loaded from the table
// (typed by its columns) and loaded again whenever the configuration in memory
// differs from what was loaded, unless the script is editing it.
class ConfigurationView {
public:
    explicit ConfigurationView(DataModuleMain& dm) : m_dm(dm)
    {
        m_set.setName(QStringLiteral("QueryConfiguracion"));
        auto& ev = m_set.events();
        // Insert and Delete share one refusing handler, so the set keeps the single row the table
        // holds.
        ev.beforeInsert = [](RecordSet&) -> Status { return Error(VTEXT("La configuración tiene un único registro.")); };
        ev.beforeDelete = ev.beforeInsert;
        // Only columns whose value differs from the value read are collected and passed together
        // to the configuration's post. An Edit then Post with nothing changed succeeds without
        // writing.
        ev.beforePost = [this](RecordSet& rs) -> Status {
            QVariantMap changes;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const recordset::Field* f = rs.field(i);
                if (f->value() != f->oldValue())
                    changes.insert(f->fieldName(), f->value());
            }
            if (changes.isEmpty())
                return Status::success();
            return m_dm.QueryConfiguracion().post(changes);
        };
        // The snapshot is retaken after a successful post, so the next sync does not reload the
        // row just written.
        ev.afterPost = [this](RecordSet& rs) {
            rs.mergeChangeLog();
            m_snapshot = current();
        };
    }

    RecordSet* set() { return &m_set; }

    // Runs before each script use of the object. It closes the set when there is no open
    // connection or configuration, keeps pending edits, skips reloading when nothing changed, and
    // otherwise reads the row again.
    void sync()
    {
        Configuration& cfg = m_dm.QueryConfiguracion();
        if (!m_dm.connection() || !cfg.isOpen()) {
            m_set.close();
            m_loadedFor = nullptr;
            return;
        }
        // Reloading here would discard the script's unposted Edit.
        if (m_set.active() && m_set.state() != DataSetState::Browse)
            return;
        // For example, if another part of the program changes a column of the in-memory
        // configuration, current() no longer equals m_snapshot and the row is read again.
        if (m_set.active() && m_loadedFor == m_dm.connection() && current() == m_snapshot)
            return;
        Query q(*m_dm.connection());
        q.setSql(QStringLiteral("SELECT * FROM configuracion"));
        if (Status s = q.open(); !s)
            raiseError(s.error());
        // The query's column types are kept, but readOnly is cleared so Edit can change any
        // column.
        recordset::FieldDefs defs = q.fieldDefs();
        for (auto& d : defs)
            d.readOnly = false;
        if (Status s = m_set.openData(defs, q.sharedStore()); !s)
            raiseError(s.error());
        m_loadedFor = m_dm.connection();
        m_snapshot = current();
    }

private:
    // The in-memory configuration's values in column order; comparing two such lists detects any
    // changed value.
    QVariantList current() const
    {
        const Configuration& cfg = m_dm.QueryConfiguracion();
        QVariantList out;
        for (const QString& c : cfg.columns())
            out << cfg.value(c);
        return out;
    }

    DataModuleMain& m_dm;
    RecordSet m_set;
    // The connection the row was loaded for; a new connection forces a reload even when the values
    // match.
    Database* m_loadedFor = nullptr;
    QVariantList m_snapshot;
};

struct DataModuleObject : ComponentObject {
    // Becomes null when the data module is destroyed, so get() raises a script error instead of
    // dereferencing it.
    QPointer<DataModuleMain> dm;
    using ComponentObject::ComponentObject;
    DataModuleMain& get()
    {
        if (!dm)
            raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: DataModuleMain no longer exists"));
        return *dm;
    }
};

// Assumes o is a DataModuleObject; it is used only by the TDataModuleMain accessors registered
// below.
DataModuleMain& DM(ObjectBase* o) { return static_cast<DataModuleObject*>(o)->get(); }

void registerDataModuleClass(Environment& env)
{
    ClassInfo& c = env.addClass(QStringLiteral("TDataModuleMain"), QStringLiteral("TComponent"));
    // Scripts cannot create instances; the only one is the object the Binding registers.
    c.constructor(QStringLiteral("Create"), [](Runtime&, const ClassInfo*, Value*, int) -> Value {
        raise(QStringLiteral("EScriptError"), QStringLiteral("Cannot create an instance of TDataModuleMain"));
    });
    // Registers a string property; when writable is false the setter stays empty.
    auto text = [&c](const char* name, QString DataModuleMain::*member, bool writable) {
        Setter set;
        if (writable)
            set = [member](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { DM(o).*member = toStr(v, rt.fs); };
        c.property(QString::fromLatin1(name), [member](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(DM(o).*member); },
                   set);
    };
    text("sPath", &DataModuleMain::sPath, false);
    text("sSoftware", &DataModuleMain::sSoftware, false);
    text("sVersion", &DataModuleMain::sVersion, false);
    text("sLang", &DataModuleMain::sLang, false);
    text("sID_IDIOMAS", &DataModuleMain::sID_IDIOMAS, false);
    // sSQLEmail is the only writable text property; assigned values are converted with toStr under
    // the runtime's format settings.
    text("sSQLEmail", &DataModuleMain::sSQLEmail, true);
    c.property(QStringLiteral("bFirstTime"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(DM(o).bFirstTime); });
    // vScriptResult crosses between script values and QVariant in both directions.
    c.property(
        QStringLiteral("vScriptResult"), [](Runtime&, ObjectBase* o, const Value*, int) { return fromVariant(DM(o).vScriptResult); },
        [](Runtime&, ObjectBase* o, const Value*, int, const Value& v) { DM(o).vScriptResult = toVariant(v); });
}

// Keeps the script objects pointing at the data module's queries of the connection
// in force. A child of the data module: it goes with it, taking its services along.
class Binding : public QObject {
public:
    // With dm as QObject parent, the Binding is destroyed together with the data module.
    Binding(std::shared_ptr<Environment> env, DataModuleMain& dm) : QObject(&dm), m_env(std::move(env)), m_dm(dm), m_config(dm)
    {
        registerDataModuleClass(*m_env);
        auto* dmo = new DataModuleObject(m_env->findClass(QStringLiteral("TDataModuleMain")));
        dmo->dm = &dm;
        dmo->name = dm.objectName();
        m_module = Value::heap(VT::Object, dmo);
        m_env->addObject(QStringLiteral("DataModuleMain"), m_module, dmo->cls);

        m_configObject = wrapRecordSet(*m_env, m_config.set(), QStringLiteral("TADOQuery"));
        // Syncing before every access makes reads show the configuration as it is at that moment.
        dataSetObject(m_configObject)->beforeUse = [this] { m_config.sync(); };
        m_env->addObject(QStringLiteral("QueryConfiguracion"), m_configObject, m_configObject.as<ObjectBase>()->cls);
        dmo->adopt(m_configObject);

        bindQueries();
        // The old scope goes first, destroying the queries scripts parented to it; the next
        // connectionScope call then makes a fresh one.
        connect(&dm, &DataModuleMain::connectionChanged, this, [this](bool) {
            // The queries scripts made on the previous connection go with it.
            delete m_scope;
            bindQueries();
        });
        installServices();
    }

    ~Binding() override
    {
        // The services must not outlive the data module they call.
        ScriptServices& s = scriptServices();
        s.localize = nullptr;
        s.nextDataBaseId = nullptr;
        s.signXmlFile = nullptr;
        s.getInetUrl = nullptr;
        s.sendMail = nullptr;
        s.dataFolder = nullptr;
        s.database = nullptr;
        s.connectionScope = nullptr;
        s.busy = nullptr;
        // The detached objects stay in the environment; a script that uses them then gets the
        // no-connection error.
        for (auto it = m_queries.begin(); it != m_queries.end(); ++it)
            if (DataSetObject* o = dataSetObject(*it))
                o->rebind(nullptr);
        if (DataSetObject* o = dataSetObject(m_configObject))
            o->beforeUse = [] { raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: DataModuleMain no longer exists")); };
    }

private:
    // Queries are keyed by lower-cased objectName, so each script object survives reconnections.
    // If a query named QueryClientes exists again, its object is rebound; a key that no longer
    // appears is rebound to null.
    void bindQueries()
    {
        auto* dmo = m_module.as<DataModuleObject>();
        QSet<QString> seen;
        for (Query* q : m_dm.queries()) {
            const QString key = q->objectName().toLower();
            seen.insert(key);
            auto it = m_queries.find(key);
            if (it != m_queries.end()) {
                dataSetObject(*it)->rebind(q);
                continue;
            }
            // A name not seen before is wrapped once, registered under its name as written, and
            // adopted by the module object.
            Value v = wrapRecordSet(*m_env, q, QStringLiteral("TADOQuery"));
            m_queries.insert(key, v);
            m_env->addObject(q->objectName(), v, v.as<ObjectBase>()->cls);
            dmo->adopt(v);
        }
        for (auto it = m_queries.begin(); it != m_queries.end(); ++it)
            if (!seen.contains(it.key()))
                dataSetObject(*it)->rebind(nullptr);
    }

    void installServices()
    {
        ScriptServices& s = scriptServices();
        DataModuleMain* dm = &m_dm;
        s.localize = [dm](const QString& text, const QString& lang) { return dm->qLocalize(text, lang); };
        // The connection is read at call time, so the service follows reconnections.
        s.nextDataBaseId = [dm](const QString& table, const QString& field, const QString& contains) -> Result<QString> {
            if (!dm->connection())
                return Error(VTEXT("La base de datos no está abierta."));
            return qGetNextDataBaseId(*dm->connection(), table, field, contains);
        };
        s.signXmlFile = [dm](const QString& in, const QString& out) -> Result<QString> {
            // Signing settings are read from the configuration on each call, so edits apply
            // without reinstalling the service.
            const Configuration& cfg = dm->QueryConfiguracion();
            signing::SigningEnvironment env;
            env.settings.certificateFile = cfg.text(QStringLiteral("FirmaCertificado"));
            env.settings.password = cfg.text(QStringLiteral("FirmaCertificadoPassword"));
            env.settings.fieldName = cfg.text(QStringLiteral("FirmaCampo"));
            env.settings.reason = cfg.text(QStringLiteral("FirmaRazon"));
            env.settings.location = cfg.text(QStringLiteral("FirmaLocalizacion"));
            env.settings.contactInfo = cfg.text(QStringLiteral("FirmaContacto"));
            env.scratchDir = dm->sPath;
            return signing::qSignXMLFile(in, out, env);
        };
        s.getInetUrl = [](const QString& url, const QString& file, const QString& encoding) {
            return qGetInetURL(url, file, encoding);
        };
        // qSendMail: the program's mail operation, attachments as a ";" list.
        s.sendMail = [dm](const QString& to, const QString& subject, const QString& body, const QString& files) -> Result<int> {
            // A failed send returns its error; success returns 1.
            if (Status sent = SendEmail(dm->QueryConfiguracion(), to, subject, body, splitMailList(files)); !sent)
                return sent.error();
            return 1;
        };
        s.dataFolder = [dm] { return dm->sPath; };
        s.database = [dm] { return dm->connection(); };
        // Created lazily as a child of the Binding. Because m_scope is a QPointer, it reads null
        // after the connection change deletes it, and a new scope is made on the next request.
        s.connectionScope = [this]() -> QObject* {
            if (!m_scope)
                m_scope = new QObject(this);
            return m_scope;
        };
        s.busy = [dm](bool on) { dm->busy().qShowAnimate(on); };
    }

    std::shared_ptr<Environment> m_env;
    DataModuleMain& m_dm;
    ConfigurationView m_config;
    Value m_module;
    Value m_configObject;
    QHash<QString, Value> m_queries; // lower-case component name -> script object
    QPointer<QObject> m_scope;       // parent of the queries scripts made on this connection
};

} // namespace

void registerDataModule(const std::shared_ptr<Environment>& env, DataModuleMain& dm)
{
    // The Binding is not kept here: the data module owns it as its QObject child.
    new Binding(env, dm);
}

} // namespace velmora::script
