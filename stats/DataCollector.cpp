/*
 * Posts queued feature numbers to a statistics address from one worker thread. AddFeature fills a
 * queue under a lock; Run prepares the adapter address and check value once, then takes one number
 * per round and passes it to Report, which posts it and logs a refusal. Numbers queued before
 * Start wait for the worker, while Stop drops those not yet taken.
 */
#include "DataCollector.h"

#include "DeploySettings.h"
#include "Log.h"
#include "Md5.h"
#include "TextUtil.h"
#include "UsageReport.h"
#include "UtilLog.h"

#include <windows.h>
#include <iphlpapi.h>

#include <chrono>

namespace {

constexpr auto kQueuePollInterval = std::chrono::milliseconds(40);
constexpr char kReportPath[] = "/tools/game_box/pts/web/TV_usage.php";

// The logging library takes GBK text.
std::string Gbk(const std::wstring& text)
{
    // With no output buffer this call only measures the bytes needed. The length is passed
    // explicitly, so no terminator is counted; an empty text gives 0 and leaves at the check
    // below.
    const int size = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

} // namespace

std::optional<std::vector<unsigned char>> FirstAdapterAddressBytes()
{
    // Room for five adapters first; a PC with more gets a buffer of the size the system asks for.
    ULONG size = 5 * sizeof(IP_ADAPTER_INFO);
    std::vector<unsigned char> buffer(size);
    DWORD result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        // On overflow the system has written the needed size into `size`, so the second call gets
        // a buffer that fits that list.
        buffer.resize(size);
        result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    // A PC without adapters also ends here, as the system reports that as an error; past this
    // check the first entry exists.
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    const auto* first = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    return std::vector<unsigned char>(first->Address, first->Address + first->AddressLength);
}

CDataCollector::CDataCollector()
    : CDataCollector(Settings{WideToUtf8(theDeploySettings().statsServer) + kReportPath,
                              theDeploySettings().statsSharedText, ProgramHttpTrust(),
                              FirstAdapterAddressBytes})
{
}

CDataCollector::CDataCollector(Settings settings) : m_settings(std::move(settings)) {}

CDataCollector::~CDataCollector()
{
    // The worker uses the members through `this`, so it has to end before they are destroyed.
    Stop();
}

bool CDataCollector::Start()
{
    // A repeated call counts as success and starts no second thread.
    if (m_worker.Running())
        return true;
    theLog->Write(LogInter, L"dcollcpp:jianshi bg thred\n", true);
    // Without a thread the collector stays without statistics.
    const bool started = m_worker.Start("usage reporter", [this](StopSignal& stop) { Run(stop); });
    theLog->Write(LogInter, L"dcollcpp:all over\n", true);
    return started;
}

int CDataCollector::AddFeature(int feature)
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_queue.push_back(feature);
    return 1;
}

void CDataCollector::Stop()
{
    // The worker ends first and without the lock held: it takes the same lock in NextFeature, so
    // waiting for it under the lock could block both.
    m_worker.Stop();
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_queue.clear();
}

std::optional<int> CDataCollector::NextFeature()
{
    // The lock ends with this function, before the post begins, so AddFeature does not wait for
    // the network.
    std::lock_guard<std::mutex> hold(m_queueLock);
    if (m_queue.empty())
        return std::nullopt;
    const int feature = m_queue.front();
    m_queue.pop_front();
    return feature;
}

void CDataCollector::Run(StopSignal& stop)
{
    // What escapes reaches the log through the thread owner; statistics simply stop.
    const std::optional<std::vector<unsigned char>> bytes = m_settings.adapterBytes();
    // A missing list and an address shorter than six bytes both lead to the fallback, so reports
    // are still sent.
    if (bytes && bytes->size() >= 6) {
        m_adapterAddress = FormatAdapterAddress(bytes->data(), bytes->size());
    } else {
        m_adapterAddress = kFallbackAdapterAddress;
        theLog->Write(LogInter, L"get mac err\n", true);
    }
    m_checkValue = ReportCheckValue(m_adapterAddress, m_settings.sharedText,
                                    [](const std::string& text) { return Md5Hex(text); });
    while (!stop.Requested()) {
        if (const std::optional<int> feature = NextFeature())
            Report(*feature);
        // The pause follows each round, even with more numbers queued; a stop request ends the
        // loop here.
        if (stop.WaitFor(kQueuePollInterval))
            break;
    }
}

void CDataCollector::Report(int feature)
{
    const std::string body = ReportBody(feature, m_adapterAddress, m_checkValue);
    theLog->Write(LogInter, L"post begin\n", true);
    std::string response;
    PostText(m_settings.reportUrl, body, m_settings.trust, response);
    theLog->Write(LogInter, L"post end\n", true);
    if (IsReportAccepted(response))
        return;
    // Not sent again: a report is worth less than a queue that never drains.
    if (Util::Log::genericLogCheckLevel(7)) {
        Util::Log::Guard record(7, "QuillUI", "DataCollector", 122);
        record.stream() << "CDataCollector::ExeCollector" << Gbk(L"用户是用记录添加失败");
    }
}
