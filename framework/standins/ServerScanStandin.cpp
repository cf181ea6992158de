// Stand-in server browser and update check: nothing to scan, nobody to ask.

#include "framework/standins/ServerScanStandin.h"

#include "framework/Common.h"

namespace {

// Puts the feature in front of the message, so "update check" prints "update check: networking is
// not built yet".
void SayNotBuilt(const char* what) {
    common->Printf("%s: networking is not built yet\n", what);
}

class zkServerScanStandin : public zkServerScan {
public:
    void RequestInternetList() override { SayNotBuilt("server list"); }
    void RefreshInternetList() override { SayNotBuilt("server list"); }
    void ApplyFilter() override { SayNotBuilt("server list"); }
    // The column is dropped, so no sort order is remembered between calls.
    void SetSorting(int) override { SayNotBuilt("server list"); }
    void ShowSelectedServer() override { SayNotBuilt("server list"); }
};

class zkAsyncClientStandin : public zkAsyncClient {
public:
    // The flag is ignored: a check from the menu and any other print the same line.
    void SendVersionCheck(bool) override { SayNotBuilt("update check"); }
};

zkServerScanStandin serverScanStandin;
zkAsyncClientStandin asyncClientStandin;

}  // namespace

zkServerScan* serverScan = &serverScanStandin;
zkAsyncClient* asyncClient = &asyncClientStandin;
