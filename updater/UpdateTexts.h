/*
 * Gives the code that drives the update dialog one shared set of wide strings, as inline constexpr
 * arrays that several source files can include without clashing.
 */
#pragma once

// Texts the update dialog shows: status line 1004 and the captions of button 1001.

inline constexpr wchar_t kStatusDownloading[] = L"正在下载新版本...";
inline constexpr wchar_t kStatusReadingLocal[] = L"获取本地版本信息...";
inline constexpr wchar_t kStatusLocalFailed[] = L"获取本地版本信息失败";
inline constexpr wchar_t kStatusReadingServer[] = L"获取新版本信息...";
inline constexpr wchar_t kStatusPlanError[] = L"更新信息获取失败,请检测网络是否正常!";
// Chosen when the release check answers Refused or a later step sets its untrusted flag; other
// failures of those steps get the network texts.
inline constexpr wchar_t kStatusUntrusted[] = L"更新文件校验失败,请稍后重试.";
inline constexpr wchar_t kStatusAllNew[] = L"程序已经是最新版,不需要更新.";
inline constexpr wchar_t kStatusSucceeded[] = L"更新成功.";
inline constexpr wchar_t kStatusPassFailed[] = L"下载更新文件失败,请检测网络是否正常.";

inline constexpr wchar_t kCaptionUpdate[] = L"更新";
inline constexpr wchar_t kCaptionFinish[] = L"更新完成";
inline constexpr wchar_t kCaptionRetry[] = L"重新更新";

// EndPass puts this back after a pass, whatever the result.
inline constexpr wchar_t kSpeedIdle[] = L"0.0k/s(下载速度)";
inline constexpr wchar_t kCounterIdle[] = L"0个(当前已下载文件个数)/0个(总文件个数)";
inline constexpr wchar_t kRowFailed[] = L"文件下载失败";
inline constexpr wchar_t kRowStarting[] = L"0.00K(当前大小)/0.00K(总大小)";
