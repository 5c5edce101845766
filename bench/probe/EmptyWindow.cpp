// The floor under the program's start-up: a Qt application that shows a main window of the same
// size with an empty table view, and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QTableView>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("qarn病例管理系统"));
    auto* list = new QTableView(&window);
    window.setCentralWidget(list);
    window.resize(1622, 820);
    window.show();
    return QApplication::exec();
}
