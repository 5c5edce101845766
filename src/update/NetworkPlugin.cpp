// The network plugin: the update check's downloads through Qt Network. Kept out of the program so
// that it starts without loading Qt Network and the libraries under it (Kerberos, proxies, TLS).
#include "update/Downloader.h"
#include "update/WebFetch.h"

namespace qarn {

class NetworkPlugin : public QObject, public WebFetchFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QARN_WEB_FETCH_FACTORY_IID)
    Q_INTERFACES(qarn::WebFetchFactory)

public:
    std::unique_ptr<WebFetch> createFetch() override { return createDownloaderFetch(); }
};

}  // namespace qarn

#include "NetworkPlugin.moc"
