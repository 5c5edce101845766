/*
 * This code builds the dialog that presents a newer version: both version numbers, the notes, the
 * download address and two buttons. The window does not open the page itself; it emits
 * openDownloadPageRequested and leaves it to the receiver to close it or to call showOpenFailed.
 * Whether the offered address can be opened is decided once in the constructor and settles the
 * address text, the state of the open button and which button gets the focus. The object names
 * serve to find the widgets from outside.
 */
#include "UpgraderWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qarn {

namespace {

const QSize designSize(1000, 640);
const QSize buttonSize(260, 72);

// Texts from the server are shown as they are, never read as markup.
QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // QLabel's default format guesses from the content, so a text with tags in it could be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setMinimumSize(buttonSize);
    // In a dialog an auto-default button takes Enter while it has the focus.
    b->setAutoDefault(true);
    return b;
}

}  // namespace

UpgraderWindow::UpgraderWindow(const UpdateInfo& offer, int installedVersion, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("qarn病例管理系统 升级"));

    auto* heading = plainLabel(QStringLiteral("发现新版本"), QStringLiteral("标签_标题"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    auto* versions =
        plainLabel(QStringLiteral("最新版本：%1        当前版本：%2").arg(offer.version).arg(installedVersion),
                   QStringLiteral("标签_版本"), this);

    auto* notesTitle = plainLabel(QStringLiteral("更新说明："), QStringLiteral("标签_更新说明"), this);
    auto* notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("编辑框_更新说明"));
    notes->setAccessibleName(QStringLiteral("更新说明"));
    notes->setReadOnly(true);
    // Empty notes get a placeholder, so the box does not look as if its text failed to load.
    notes->setPlainText(offer.notes.isEmpty() ? QStringLiteral("（无）") : offer.notes);
    notesTitle->setBuddy(notes);

    // Without a page that can be opened, the label says so instead of showing the address, the
    // open button is disabled, and the close button takes the focus and becomes the default.
    const bool canOpen = isDownloadPageAddress(offer.downloadAddress);
    auto* address = plainLabel(canOpen ? QStringLiteral("下载地址：") + offer.downloadAddress.toString()
                                       : QStringLiteral("升级信息中没有可以打开的下载地址，请联系软件提供者。"),
                               QStringLiteral("标签_下载地址"), this);
    // Lets the user copy the address, which is needed when showOpenFailed asks them to open it by
    // hand.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);

    status_ = plainLabel(QString(), QStringLiteral("标签_状态"), this);
    // A hidden widget takes no room in the layout, so the line for this message appears when
    // showOpenFailed shows it.
    status_->hide();

    auto* open = button(QStringLiteral("打开下载页面"), QStringLiteral("按钮_打开下载页面"), this);
    open->setEnabled(canOpen);
    auto* close = button(QStringLiteral("关闭"), QStringLiteral("按钮_关闭"), this);
    // One signal is connected straight to the other. A click leaves the window open until the
    // receiver acts.
    connect(open, &QPushButton::clicked, this, &UpgraderWindow::openDownloadPageRequested);
    // reject makes the dialog emit finished, the signal Upgrader turns into done.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addSpacing(40);
    buttons->addWidget(close);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(versions);
    layout->addWidget(notesTitle);
    // The stretch of 1 gives the notes the spare height when the window grows, while the other
    // rows keep the height they need.
    layout->addWidget(notes, 1);
    layout->addWidget(address);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    (canOpen ? open : close)->setFocus();
    (canOpen ? open : close)->setDefault(true);

    // Designed large; a smaller screen gets a window that fits it.
    QSize size = designSize;
    // Width and height are limited separately: with 1280 x 600 available the window becomes 1000 x
    // 600, and with 1920 x 1040 it keeps 1000 x 640. Without a screen the design size stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

void UpgraderWindow::showOpenFailed() {
    // The text points to the address above it. That address is there whenever this is reached from
    // the open button, since the button is disabled otherwise.
    status_->setText(QStringLiteral("无法打开浏览器，请手动打开上面的下载地址。"));
    status_->show();
}

}  // namespace qarn
