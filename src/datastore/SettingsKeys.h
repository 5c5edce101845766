/*
 * Holds the exact names by which settings are looked up in the INI file, as strings shared by the
 * source files that include it. The first group names sections; the groups after it name keys,
 * each under a comment giving the section its keys belong to. A caller has to pair a key with that
 * section, since a lookup searches only the lines under the section it is given. The text is part
 * of the file format: after a change here, values stored under the old name are no longer found.
 */
#pragma once

#include <QString>

// Sections and keys of qarn_setting.ini, declared once.
namespace qarn::settingkeys {

// Given without brackets, because SettingsIni adds them when it has to create the section: 打印内容
// becomes the line [打印内容].
inline const QString printSection = QStringLiteral("打印内容");
inline const QString otherSection = QStringLiteral("其他设置");
inline const QString databaseSection = QStringLiteral("数据库");
inline const QString clinicSection = QStringLiteral("诊所机构信息");
inline const QString upgradeSection = QStringLiteral("升级相关");
inline const QString serverSection = QStringLiteral("服务器");

// 打印内容
inline const QString treatmentNumber = QStringLiteral("诊疗号");
inline const QString chiefComplaint = QStringLiteral("主诉");
inline const QString presentIllness = QStringLiteral("现病史");
inline const QString physicalExam = QStringLiteral("体格检查");
inline const QString pastHistory = QStringLiteral("既往史");
inline const QString diagnosis = QStringLiteral("诊断");
inline const QString treatmentPrinciple = QStringLiteral("治疗原则");
inline const QString prescription = QStringLiteral("处方");
inline const QString doctorNote = QStringLiteral("医生批注");
inline const QString remarks = QStringLiteral("备注");
inline const QString treatingDoctor = QStringLiteral("诊疗医师");
inline const QString visitDate = QStringLiteral("就诊日期");
inline const QString remarksHeadingType = QStringLiteral("备注标题类型");
inline const QString prescriptionHeading = QStringLiteral("处方处治标题");
inline const QString customPrintDate = QStringLiteral("自定义打印日期");
inline const QString showPrintButtons = QStringLiteral("新建病例显示打印处置单病历单");
inline const QString doctorSignature = QStringLiteral("医师签字");
inline const QString reportPrintDate = QStringLiteral("病例打印日期");
inline const QString department = QStringLiteral("科室");

// 其他设置
inline const QString fuzzySearch = QStringLiteral("模糊搜索");

// 数据库
inline const QString backupFolder = QStringLiteral("备份目录");
inline const QString backupSwitch = QStringLiteral("备份开关");
inline const QString backupMoment = QStringLiteral("备份方式");
inline const QString todaysBackup = QStringLiteral("今日备份");
inline const QString storageLocation = QStringLiteral("存储位置");

// 服务器 (the password is never stored here)
inline const QString serverAddress = QStringLiteral("地址");
inline const QString serverPort = QStringLiteral("端口");
// Same text as databaseSection, without a clash: section lines and key lines are matched
// separately, and this key belongs under 服务器.
inline const QString serverDatabase = QStringLiteral("数据库");
inline const QString serverUser = QStringLiteral("用户");
inline const QString serverEncryption = QStringLiteral("加密");

// 诊所机构信息
inline const QString clinicName = QStringLiteral("诊所名称");
inline const QString clinicShortName = QStringLiteral("诊所简称");
inline const QString clinicPhone = QStringLiteral("联系电话");
inline const QString organisationCode = QStringLiteral("机构代码");
inline const QString legalRepresentative = QStringLiteral("法人姓名");

// 升级相关
inline const QString upgradeVersion = QStringLiteral("升级版本");
inline const QString updateAddress = QStringLiteral("更新地址");

}  // namespace qarn::settingkeys
