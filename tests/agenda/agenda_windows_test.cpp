// The agenda's windows offscreen: "Avisar" in a customer list proposes the day-ahead
// reminder in the appointment editor, which stores it only when saved and hands it to
// the reminders; the editor keeps what it cannot show.

#include "agenda/calendar_store.h"
#include "agenda/reminder_engine.h"
#include "agenda/ui/agenda_services.h"
#include "agenda/ui/appointment_editor.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/master/master_lists_windows.h"
#include "forms/ui/qdbform_list.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/on_modal.h"
#include "tests/support/result_assert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::agenda;
using namespace Qt::StringLiterals;
using velmora::test::ListCompany;
using velmora::test::onModal;

namespace {

// The function-local static builds one QApplication for the whole test binary on first call and
// returns it on every later call. argc and argv are static because QApplication keeps references
// to them, so they must outlive it.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "agenda_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class AgendaWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(company.ok);
        // Every message box text is collected and answered with Ok instead of being shown. The
        // test then runs offscreen without blocking, and can assert afterwards that no message was
        // raised.
        forms::setMessageHook([this](forms::MessageKind, const QString& text, QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // Both hooks are reset after each test. The message hook captures this fixture's `this`,
        // so a later test must not call into a fixture that has already been destroyed.
        forms::setMessageHook({});
        forms::setListWindowServices({});
    }

    ListCompany company;
    QStringList messages;
};

} // namespace

TEST_F(AgendaWindows, AvisarInACustomerListStoresTheDayAheadReminderOnlyWhenSaved)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('000001', 'Ana')"_s);
    QWidget mainWindow;
    auto* agenda = new agenda::ui::AgendaServices(company.dm, &mainWindow);
    ASSERT_TRUE(agenda->start());
    forms::ListWindowServices services;
    // The list reaches the agenda only through this callback. Without setListWindowServices,
    // Avisar would have no way to create the appointment.
    services.crearAlarma = [agenda](const AlarmRequest& r) { agenda->CrearAlarma(r); };
    forms::setListWindowServices(services);
    forms::TQDBFormListClientes list(company.dm);
    list.show();
    // Processing events lets the shown list finish its pending work before Avisar runs.
    QApplication::processEvents();

    // The expected start is today at 08:00. A reminder of 1440 minutes, one day, then falls at
    // 08:00 of the day before.
    const QDateTime eight(QDate::currentDate(), QTime(8, 0));
    bool shown = false;
    // The handler is armed before Avisar opens the editor. It checks the proposed values and
    // closes without saving, so the table must stay empty.
    onModal<agenda::ui::AppointmentEditor>([&](agenda::ui::AppointmentEditor* e) {
        shown = true;
        EXPECT_EQ(e->EditAsunto->text().toStdString(), "000001: ");  // customers have no second key
        EXPECT_EQ(e->EditComienzo->date(), eight.date());  // all day: the editor shows dates only
        EXPECT_TRUE(e->CheckTodoElDia->isChecked());
        EXPECT_TRUE(e->CheckAviso->isChecked());
        EXPECT_EQ(e->SpinAviso->value(), 1440);
        e->ActionCerrar->trigger();
    });
    list.Avisar();
    EXPECT_TRUE(shown);
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CALENDARIO"_s), 0) << "closed without saving";

    // The second run saves instead of closing. From here on exactly one row must exist, with the
    // values proposed the first time.
    onModal<agenda::ui::AppointmentEditor>([](agenda::ui::AppointmentEditor* e) { e->ActionGuardar->trigger(); });
    list.Avisar();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u"|"_s).toStdString();
    CalendarStore store(company.db());
    auto rows = store.loadAll();
    ASSERT_OK(rows);
    ASSERT_EQ(rows->size(), 1);
    const Appointment& a = rows->first();
    EXPECT_EQ(a.start.toString(Qt::ISODate).toStdString(), eight.toString(Qt::ISODate).toStdString());
    EXPECT_TRUE(a.allDay());
    EXPECT_EQ(a.state, int(ShowAs::Busy));
    EXPECT_EQ(a.reminderMinutes, 1440);
    EXPECT_EQ(a.reminderDate, eight.addDays(-1));
    EXPECT_EQ(a.resourceId, 1);

    // Due a day before its 08:00: the reminders have it at their next look.
    ASSERT_OK(agenda->reminders()->check());
    ASSERT_EQ(agenda->reminders()->due().size(), 1);
    EXPECT_EQ(agenda->reminders()->due().first().rowId, a.id);
}

TEST_F(AgendaWindows, EditorKeepsAColourOfNoCategory)
{
    // The color is not one of the editor's categories. The combo must show it as a hex text, and
    // saving must write the same value back rather than losing it.
    CalendarStore store(company.db());
    ASSERT_OK(store.refreshColumns());
    Appointment a;
    a.start = QDateTime(QDate(2016, 3, 7), QTime(10, 0));
    a.finish = a.start.addSecs(3600);
    a.subject = u"Importada"_s;
    a.color = 0x123456;
    ASSERT_OK(store.insert(a));

    agenda::ui::AppointmentEditor editor(company.dm, store);
    editor.load(a);
    EXPECT_EQ(editor.ComboCategoria->currentText().toStdString(), "#123456");
    ASSERT_TRUE(editor.save());
    auto back = store.find(a.id);
    ASSERT_OK(back);
    ASSERT_TRUE(back->has_value());
    EXPECT_EQ((*back)->color, 0x123456);
}
