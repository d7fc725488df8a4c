#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "settings/settings_file.h"

namespace qttest {

GameFolder::GameFolder() : previous_(QDir::currentPath()) {
  if (dir_.isValid()) QDir::setCurrent(dir_.path());
}

GameFolder::~GameFolder() { QDir::setCurrent(previous_); }

void GameFolder::Write(const QString& relative, const QByteArray& bytes) const {
  const QString full = dir_.filePath(relative);
  QDir().mkpath(QFileInfo(full).path());
  QFile file(full);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QByteArray GameFolder::Read(const QString& relative) const {
  QFile file(dir_.filePath(relative));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool GameFolder::Exists(const QString& relative) const {
  return QFileInfo(dir_.filePath(relative)).isFile();
}

std::string GameFolder::Value(std::string_view section, std::string_view key) const {
  return snaplore::settings::ReadProfileString(dir_.filePath(QStringLiteral("Morrowind.ini")).toStdString(),
                                               section, key);
}

bool FakeProcesses::ForEachName(const std::function<bool(std::string_view)>& visit) {
  ++walks;
  if (fails) return false;
  for (const std::string& name : names) {
    if (!visit(name)) break;
  }
  return true;
}

snaplore::Status FakeStarter::Start(const std::string& path) {
  started.push_back(path);
  return snaplore::Status::Ok();
}

MessageAnswerer::MessageAnswerer() {
  poll_.setInterval(10);
  connect(&poll_, &QTimer::timeout, this, &MessageAnswerer::Look);
  poll_.start();
}

void MessageAnswerer::Look() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  SeenMessage message;
  message.title = box->windowTitle();
  message.text = box->text();
  message.icon = box->icon();
  message.modal = box->isModal();
  for (QAbstractButton* button : box->buttons()) message.buttons << button->text().remove('&');
  seen.push_back(message);
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
  else box->reject();
}

}  // namespace qttest
