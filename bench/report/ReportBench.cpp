// qarn_bench_report [Google Benchmark options]
// The report printer library with the all-visits case report of a patient with 200 long visits
// (about 100 pages) and a disposal form, each beside Qt's plain QTextDocument doing the same.
#include "Quorvane.h"
#include "SampleTexts.h"
#include "Offscreen.h"
#include "Summary.h"
#include "datastore/Schema.h"
#include "datastore/Settings.h"
#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/ReportFields.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace qarn::bench {
namespace {

using ReportTexts = std::array<std::string, 13>;
using DisposalTexts = std::array<std::string, 16>;

// Shared by the report texts and the database rows, so both measures cover the same number of
// visits. The benchmark names spell out 200 as well, so a change here has to be carried into them.
constexpr int visits = 200;

// Steps one month per visit, so the dates rise with the visit number, and the day stays within 1
// to 28, which exists in every month. Visit 199 gives year 2010 + 16, month 1 + 7 and day 1 + 3:
// 2026年8月4日9时30分.
std::string visitDate(int visit) {
    const int month = 1 + visit % 12;
    const int day = 1 + visit % 28;
    return std::to_string(2010 + visit / 12) + "年" + std::to_string(month) + "月" + std::to_string(day) + "日9时30分";
}

// The all-visits report as the case viewer composes it, with the sections a clinic usually prints
// (doctor's notes and remarks switched off).
ReportTexts longReport() {
    // The seed, the pool size and the order of the picks in the loop are the same as in
    // recordsWithLongVisits. Change them in both places, or the printed report and the composed
    // one stop being about the same texts.
    Random random(20241215);
    const SampleTexts pools = makeSampleTexts(random, 400);
    std::string caseText;
    for (int visit = 0; visit < visits; ++visit) {
        // Runs from ZL100000 to ZL100199, as the treatment numbers in the database do.
        caseText += "诊疗号： ZL" + std::to_string(100000 + visit) + "\r\n";
        caseText += "就诊日期： " + visitDate(visit) + "\r\n";
        // One year older after twelve visits: visit 199 gives 40 + 16 = 56, which agrees with the
        // patient's age in the header fields below.
        caseText += "就诊年龄：" + std::to_string(40 + visit / 12) + "\r\n";
        caseText += "【主诉】\r\n" + random.pick(pools.chiefComplaints) + "\r\n";
        caseText += "【现病史】\r\n" + random.pick(pools.presentIllnesses) + "\r\n";
        caseText += "【体格检查】\r\n" + random.pick(pools.physicalExams) + "\r\n";
        caseText += "【既往史】\r\n" + random.pick(pools.pastHistories) + "\r\n";
        caseText += "【诊断】\r\n" + random.pick(pools.diagnoses) + "\r\n";
        caseText += "【治疗原则】\r\n" + random.pick(pools.treatmentPrinciples) + "\r\n";
        caseText += "【处方】\r\n" + random.pick(pools.prescriptions) + "\r\n";
        // The second line break leaves an empty line between one visit and the next.
        caseText += "诊疗医师： 王明\r\n\r\n";
    }
    // The order is that of PrintReport's parameters, with the case text at index 10. Elements of a
    // braced list are evaluated from left to right, so the random draws come in a fixed order;
    // moving a field changes the values drawn after it.
    return {"仁心推拿诊所患者病例报告单", randomName(random), "女", randomPhone(random), "56",
            randomIdCard(random, 1968), randomNation(random), random.pick(pools.addresses), randomOccupation(random),
            "已婚", caseText, "2026年12月15日10时5分", " "};
}

// Sixteen fields in the order of PrintTreatmentReport's parameters, the last two empty. The seed
// is fixed because main builds the form for the cold measure and registerBenchmarks builds it
// again for the repeated one, and the two are meant to be compared.
DisposalTexts disposal() {
    Random random(7);
    const SampleTexts pools = makeSampleTexts(random, 50);
    return {"仁心推拿诊所患者处置单", "2026年12月15日10时5分", "ZL100200", randomName(random), "男", "47",
            randomPhone(random), "推拿科", random.pick(pools.addresses), random.pick(pools.chiefComplaints),
            random.pick(pools.presentIllnesses), random.pick(pools.physicalExams), random.pick(pools.diagnoses),
            random.pick(pools.prescriptions), "", ""};
}

// A run folder whose database holds one patient with 200 visits of the same long texts, and the
// default print settings: what the viewer's all-visits report is composed from.
std::unique_ptr<ClinicRecords> recordsWithLongVisits(const QString& folder) {
    // The directories come first because SQLite creates a missing database file but not a missing
    // folder. The result is null when the database cannot be opened.
    auto records = std::make_unique<ClinicRecords>(folder);
    QDir().mkpath(records->dataDirectory);
    QDir().mkpath(records->resourceDirectory);
    Settings settings = records->settings();
    writeDefaultSettings(settings);
    if (!openDatabaseFile(records->database, records->dataDirectory + QStringLiteral("qarn_Case_data.db"))) return {};
    createMissingTables(records->database);
    Random random(20241215);
    const SampleTexts pools = makeSampleTexts(random, 400);
    // Holds the generator by reference, so a pick goes on from where the one before it stopped.
    const auto text = [&random](const std::vector<std::string>& pool) {
        return QString::fromStdString(random.pick(pool));
    };
    Patient patient;
    patient.name = QStringLiteral("王秀兰");
    patient.gender = 1;
    patient.age = 56;
    patient.phone = QStringLiteral("13912345678");
    // The compose benchmarks look the patient up by this same text, written out again in
    // registerBenchmarks; the two must stay equal or the queries find no rows.
    patient.medicalRecordId = QStringLiteral("2010-1-5-9-30-0123456");
    // One record is used for all visits: the patient's number and the doctor are set once here,
    // and the loop overwrites the other fields it stores.
    CaseRecord visit;
    visit.medicalRecordId = patient.medicalRecordId;
    visit.doctor = QStringLiteral("王明");
    for (int number = 0; number < visits; ++number) {
        visit.treatmentId = QStringLiteral("ZL%1").arg(100000 + number);
        // The picks follow the order of the sections in longReport. The last two texts stay empty,
        // and longReport has no sections for them either.
        visit.texts = {text(pools.chiefComplaints), text(pools.presentIllnesses), text(pools.physicalExams),
                       text(pools.pastHistories),   text(pools.diagnoses),        text(pools.treatmentPrinciples),
                       text(pools.prescriptions),   QString(),                    QString()};
        // Month and day are padded to two digits, so that sorting these strings also sorts the
        // dates. Number 199 gives 2026-08-04 09:30:00.
        visit.visitDate = QStringLiteral("%1-%2-%3 09:30:00")
                              .arg(2010 + number / 12)
                              .arg(1 + number % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + number % 28, 2, 10, QLatin1Char('0'));
        visit.age = 40 + number / 12;
        if (number == 0) {
            // In a transaction of its own; the other visits share one.
            addPatientWithFirstCase(records->cursor, records->database, patient, visit);
            records->database.begin();
        } else {
            addCaseRecord(records->cursor, records->database, visit);
        }
    }
    // Ends the transaction begun in the first pass of the loop, so the loop has to run at least
    // once. The 199 later visits are written with one commit instead of one commit per row.
    records->database.commit();
    return records;
}

// The same texts as one plain text, the way QTextDocument would print them unaided.
template <std::size_t N>
QString plainText(const std::array<std::string, N>& texts) {
    // The fields are joined first and the line ends replaced afterwards, so one replacement covers
    // the whole text: "a\r\nb" and "c" become the three lines a, b and c. An empty field still
    // leaves an empty line.
    QStringList lines;
    for (const std::string& text : texts) lines.append(QString::fromStdString(text));
    return lines.join(u'\n').replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The pointers belong to the strings in t, so t has to stay alive and unchanged until the call
// returns, which for a preview is after its window has closed.
void callPrintReport(const ReportTexts& t) {
    PrintReport(t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str(), t[5].c_str(), t[6].c_str(),
                t[7].c_str(), t[8].c_str(), t[9].c_str(), t[10].c_str(), t[11].c_str(), t[12].c_str());
}

// All sixteen arguments have the same type, so two swapped ones still compile and show up only on
// the printed form. A temporary passed as t, as main does, lives until this call is over.
void callPrintTreatmentReport(const DisposalTexts& t) {
    PrintTreatmentReport(t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str(), t[5].c_str(),
                         t[6].c_str(), t[7].c_str(), t[8].c_str(), t[9].c_str(), t[10].c_str(), t[11].c_str(),
                         t[12].c_str(), t[13].c_str(), t[14].c_str(), t[15].c_str());
}

// The reference document: Qt's own plain text layout in the fonts the library uses.
std::unique_ptr<QTextDocument> referenceDocument(const QString& text) {
    // The families are in order of preference: a character the first font lacks is looked for in
    // the next ones. Layout happens when the document is printed, so callers that build the
    // document inside their timing measure both steps.
    auto document = std::make_unique<QTextDocument>();
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("HanaMinB"), QStringLiteral("Symbola")});
    font.setPointSize(12);
    document->setDefaultFont(font);
    document->setPlainText(text);
    return document;
}

// Reads the count from the output of the pdfinfo tool, where a line such as "Pages:   101" gives
// 101. The result is -1 if that line is not found, which includes the tool not being installed or
// not answering within 30 seconds.
int pdfPages(const QString& file) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(30000);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// Times from the call that opens a print preview to the end of the first paint of its pages,
// then closes the preview so that the call returns.
class FirstPagePaint : public QObject {
public:
    // Relies on open running an event loop until its window is closed. Inside that loop the filter
    // sees the paint, a timer stores the time and closes the window, and open returns. The result
    // is -1 if no preview page was painted; resetting painted_ lets one object time many previews
    // in turn.
    double milliseconds(const std::function<void()>& open) {
        painted_ = -1;
        // A filter on the application object sees the events of all objects in the main thread,
        // which is needed because the preview's widgets do not exist yet. It is installed before
        // the clock starts and removed after open, so it is active for this call only.
        QApplication::instance()->installEventFilter(this);
        clock_.start();
        open();
        QApplication::instance()->removeEventFilter(this);
        return painted_;
    }

protected:
    // Returns false on every path, so the events are only watched and still reach their widgets.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted_ >= 0 || closing_) return false;
        // A graphics view paints on its viewport, so the watched object is the viewport, the view
        // is its parent, and the preview widget is the parent of the view. Paints of buttons, tool
        // bars and other windows fail one of the two casts.
        auto* view = qobject_cast<QGraphicsView*>(watched->parent());
        if (!view || !qobject_cast<QPrintPreviewWidget*>(view->parentWidget())) return false;
        // Set at once so that another paint arriving before the timer fires does not start a
        // second timer.
        closing_ = true;
        QWidget* window = view->window();
        // Runs once this paint is done.
        QTimer::singleShot(0, window, [this, window] {
            // The filter is called before the widget paints, so reading the clock there would
            // leave the painting out. The time is stored before the window is closed, because
            // closing is what lets open return to milliseconds(), which hands painted_ on.
            painted_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            closing_ = false;
            window->close();
        });
        return false;
    }

private:
    QElapsedTimer clock_;
    // Negative until a first paint has been timed in the current call.
    double painted_ = -1;
    // True from the first page paint until its timer has run.
    bool closing_ = false;
};

// Reports the time taken by FirstPagePaint instead of the loop's own, so closing the window is
// left out. That works only for benchmarks registered with UseManualTime.
void previewBenchmark(benchmark::State& state, const std::function<void()>& open) {
    FirstPagePaint watch;
    for (auto _ : state) {
        const double milliseconds = watch.milliseconds(open);
        if (milliseconds < 0) {
            state.SkipWithError("the preview was not painted");
            return;
        }
        // The library expects seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(milliseconds / 1e3);
    }
}

// The counterpart of the library's preview call: it also blocks until its window is closed. The
// document and the printer are declared before the dialog because the dialog uses both for as long
// as it exists.
void referencePreview(const QString& text, QPageSize::PageSizeId paper) {
    const std::unique_ptr<QTextDocument> document = referenceDocument(text);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(paper));
    QPrintPreviewDialog dialog(&printer);
    // The dialog emits this signal when it needs its pages, first while it is being shown, so the
    // connection has to be in place before exec().
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* target) { document->print(target); });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Nine tenths of the free screen, 1728 × 972 if all of a 1920 × 1080 screen is available. The
    // window's size affects how much has to be painted.
    dialog.resize(screen.width() * 9 / 10, screen.height() * 9 / 10);
    dialog.exec();
}

// Only registers; the lambdas run later, from RunSpecifiedBenchmarks in main. What they use must
// outlive this function, so the texts and the records are static and the file paths are captured
// by copy. A measure's name goes into targets and order, and it is registered twice, under its
// program name and its reference name.
void registerBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order, const QString& folder) {
    static const ReportTexts report = longReport();
    static const DisposalTexts form = disposal();
    static const QString reportText = plainText(report);
    static const QString formText = plainText(form);

    const std::string pdf = "report/pdf_200_visits";
    targets.push_back({pdf, 2000, 0});
    order.push_back(pdf);
    const QString programPdf = QDir(folder).filePath(QStringLiteral("program.pdf"));
    benchmark::RegisterBenchmark(programName(pdf).c_str(),
                                 [programPdf](benchmark::State& state) {
                                     for (auto _ : state) {
                                         QuorvaneSetPdfOutput(programPdf.toUtf8().constData());
                                         callPrintReport(report);
                                     }
                                     // Counted after the loop, so the run of pdfinfo is not part
                                     // of the time.
                                     state.counters["pages"] = pdfPages(programPdf);
                                 })
        ->Unit(benchmark::kMillisecond);
    const QString referencePdf = QDir(folder).filePath(QStringLiteral("reference.pdf"));
    benchmark::RegisterBenchmark(referenceName(pdf).c_str(),
                                 [referencePdf](benchmark::State& state) {
                                     for (auto _ : state) {
                                         // Document and printer are made anew in each pass, so
                                         // font lookup and layout are timed along with the writing
                                         // of the file.
                                         const std::unique_ptr<QTextDocument> document = referenceDocument(reportText);
                                         QPrinter printer(QPrinter::HighResolution);
                                         printer.setOutputFormat(QPrinter::PdfFormat);
                                         printer.setOutputFileName(referencePdf);
                                         printer.setPageSize(QPageSize(QPageSize::A4));
                                         document->print(&printer);
                                     }
                                     state.counters["pages"] = pdfPages(referencePdf);
                                 })
        ->Unit(benchmark::kMillisecond);

    // The viewer's all-visits report composed from the database, up to the texts handed over.
    const std::string compose = "report/compose_200_visits";
    targets.push_back({compose, 0, 0});
    order.push_back(compose);
    // Filled during registration, so storing the 200 visits is not in any measured time.
    static const std::unique_ptr<ClinicRecords> records = recordsWithLongVisits(QDir(folder).filePath("records"));
    static const QString number = QStringLiteral("2010-1-5-9-30-0123456");
    benchmark::RegisterBenchmark(programName(compose).c_str(),
                                 [](benchmark::State& state) {
                                     // Declared outside the loop for the counter after it, but set
                                     // to zero in each pass, so the counter shows the size of one
                                     // report and not the sum over all passes.
                                     std::size_t bytes = 0;
                                     for (auto _ : state) {
                                         // The reads of printStoredCaseReport, in its one read transaction.
                                         std::optional<Patient> patient;
                                         QList<CaseRecord> cases;
                                         {
                                             // The inner block ends the read transaction before
                                             // composing starts, so the database is held only for
                                             // the two reads.
                                             const ReadTransaction reading(records->database);
                                             patient = findPatient(records->cursor, records->database, number);
                                             cases = readPatientCases(records->cursor, records->database, number);
                                         }
                                         const CaseReportFields fields =
                                             composeAllVisitsReport(readPrintContent(records->settings()), QString(),
                                                                    patient.value_or(Patient{}), cases, QString());
                                         bytes = 0;
                                         // Converting the fields to UTF-8 is part of the measured
                                         // work, and summing the sizes makes use of the result.
                                         for (const QString& field : fields) bytes += toUtf8Text(field).size();
                                     }
                                     state.counters["case_text_KB"] = static_cast<double>(bytes) / 1024;
                                 })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(referenceName(compose).c_str(),
                                 [](benchmark::State& state) {
                                     for (auto _ : state) {
                                         // The 200 rows' texts straight from SQLite, nothing composed.
                                         Statement rows(records->database.connection(),
                                                        QStringLiteral("SELECT * FROM cases WHERE medical_record_id = ? "
                                                                       "ORDER BY rowid"));
                                         QStringList texts;
                                         if (!rows.bindAll({number})) state.SkipWithError("bind");
                                         while (rows.step()) {
                                             // Columns are read by position from SELECT *, so this
                                             // count depends on the column layout of the cases
                                             // table.
                                             for (int column = 0; column < 14; ++column) texts.append(rows.text(column));
                                         }
                                         // Keeps the compiler from dropping a list that nothing
                                         // else reads.
                                         benchmark::DoNotOptimize(texts);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond);

    const std::string preview = "report/preview_200_visits_first_page";
    targets.push_back({preview, 1000, 0});
    order.push_back(preview);
    benchmark::RegisterBenchmark(programName(preview).c_str(),
                                 [](benchmark::State& state) { previewBenchmark(state, [] { callPrintReport(report); }); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(referenceName(preview).c_str(),
                                 [](benchmark::State& state) {
                                     previewBenchmark(state, [] { referencePreview(reportText, QPageSize::A4); });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();

    // The reference for this form is laid out on A5, while the report's reference uses A4; the
    // paper decides how much text the first page holds.
    const std::string disposalPreview = "disposal/preview_first_page";
    targets.push_back({disposalPreview, 300, 0});
    order.push_back(disposalPreview);
    benchmark::RegisterBenchmark(programName(disposalPreview).c_str(),
                                 [](benchmark::State& state) {
                                     previewBenchmark(state, [] { callPrintTreatmentReport(form); });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(referenceName(disposalPreview).c_str(),
                                 [](benchmark::State& state) {
                                     previewBenchmark(state, [] { referencePreview(formText, QPageSize::A5); });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

}  // namespace
}  // namespace qarn::bench

int main(int argc, char** argv) {
    using namespace qarn::bench;
    // Holds the PDF files and the database, and is deleted with its contents when main ends.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "qarn_bench_report: no temporary folder\n");
        return 1;
    }
    // No display is needed: the windows are made offscreen, on a 1920 × 1080 screen.
    useOffscreenClinicScreen(folder.path());
    // Qt is shown the program name only, so the benchmark options stay untouched in argv for
    // benchmark::Initialize. QApplication keeps a reference to this variable, so it has to live as
    // long as the application.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::printf("machine: %s, %d cores; Qt %s; screen %dx%d\n", QSysInfo::prettyProductName().toUtf8().constData(),
                QThread::idealThreadCount(), qVersion(), QGuiApplication::primaryScreen()->size().width(),
                QGuiApplication::primaryScreen()->size().height());

    // The first form of a session also loads the print support, the printer list and the fonts.
    FirstPagePaint watch;
    // Has to come before anything else is printed or previewed, since an earlier form would
    // already have loaded what this one is meant to measure. The form's texts are made inside the
    // timed call. A preview that was not painted shows as -1.0 in the note.
    const double cold = watch.milliseconds([] { callPrintTreatmentReport(disposal()); });

    std::vector<Target> targets;
    std::vector<std::string> order;
    registerBenchmarks(targets, order, folder.path());

    // Takes the options it knows out of argc and argv; whatever is left is unknown and ends the
    // program with code 2.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    SummaryReporter reporter;
    char note[200];
    std::snprintf(note, sizeof note, "%-44s %12.1f (once: the first form of the process)",
                  "disposal/preview_first_page_cold", cold);
    reporter.addNote(note);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Needs the results the reporter collected during the run, so it comes after it.
    reporter.printSummary(targets, order);
    benchmark::Shutdown();
    return 0;
}
