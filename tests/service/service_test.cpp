// The service end to end, without HTTP: requests built by the client's own
// functions, answered from the shipped knowledge and a real SQLite store.

#include "service/service.h"

#include <gtest/gtest.h>

#include "net/net_state.h"
#include "net/query_texts.h"
#include "platform/web/request_line.h"
#include "service/stores/sqlite_store.h"
#include "support/scratch_dir.h"

namespace zentrova::service {
namespace {

// kSite is where the client's query builders start; kOrigin goes with every request to Handle and
// is the base of the Tools links the expected answers carry.
constexpr std::string_view kSite = "http://www.test.localhost:8080/en/";
constexpr std::string_view kOrigin = "http://zentrova.test.localhost:8080";

// Turns an absolute address into the request target a server sees: the address is first encoded as
// a request line carries it, then everything before the first '/' after the scheme's length is cut
// off, so kSite becomes "/en/" followed by its query. The address needs a path after its host.
std::string Target(const std::string& address) {
  const std::string wire = platform::EncodeForRequestLine(address);
  return wire.substr(wire.find("/", std::string_view("http://").size()));
}

// A flash device row with the VID, PID and revision every test shares, differing only by serial,
// so rows made here are counted together in answers grouped by VID and PID.
core::Row Device(const std::string& serial) {
  core::Row row{};
  row[core::VidText] = "090C";
  row[core::PidText] = "1000";
  row[core::RevisionString] = "1100";
  row[core::SerialNumber] = serial;
  row[core::VendorString] = "Generic";
  row[core::ProductString] = "USB DISK";
  row[core::MaxPower] = "200";
  return row;
}

// A store whose every call fails, as a database that is down.
class DownStore : public ObservationStore {
 public:
  // Every query and write throws StoreUnavailable, while the health, count and purge calls return
  // without throwing.
  void Record(const Observation&) override { throw StoreUnavailable("down"); }
  std::vector<ControllerCount> Controllers(const std::string&, const std::string&,
                                           const std::string&) override {
    throw StoreUnavailable("down");
  }
  std::vector<ControllerCount> SsdControllers(const std::string&) override {
    throw StoreUnavailable("down");
  }
  std::vector<FlashIdCount> FlashIds(const std::string&, const std::string&) override {
    throw StoreUnavailable("down");
  }
  CapacityVerdictCount CapacityVerdicts(const std::string&, const std::string&) override {
    throw StoreUnavailable("down");
  }
  // Problem returns the same text the throws carry.
  std::optional<std::string> Problem(std::chrono::milliseconds) override { return "down"; }
  std::int64_t ObservationCount() override { return 0; }
  std::int64_t Purge(std::int64_t) override { return 0; }
};

// Each test starts with an empty SQLite file in its own scratch directory, the shipped knowledge,
// and a hasher whose secret is kept in that same directory.
class ServiceTest : public ::testing::Test {
 protected:
  // Send takes an absolute address like the client's builders return, cuts it to its target with
  // Target and hands it to Handle with kOrigin.
  Response Send(const std::string& address) { return service.Handle(Target(address), kOrigin); }

  // A device whose probes named its controller reports it with its flash.
  void ReportProbed(const std::string& serial, const std::string& vendor,
                    const std::string& model) {
    core::Row row = Device(serial);
    row[core::ControllerVendor] = vendor;
    row[core::ControllerModel] = model;
    row[core::FlashId] = "98DE9482";
    row[core::FlashCount1] = "1";
    row[core::FlashCount2] = "1";
    row[core::CapacityMb] = "65536";
    // The flash query is built on the identity query of the same row, so one request carries the
    // identity fields and the controller and flash fields, and the store counts it as a report of
    // its controller. ASSERT here ends only this helper, so the calling test runs on after a
    // failed report.
    const Response r = Send(net::FlashQueryAddress(net::IdentityQueryAddress(row, kSite), row));
    ASSERT_EQ(r.status, 200) << r.body;
  }

  // What `zentrova --verify-capacity` found of a device like Device(serial).
  Response ReportCapacity(const std::string& serial, const std::string& verdict,
                          const std::string& controllerVendor = "",
                          const std::string& controllerModel = "") {
    // The capacity report is spelled out by hand; the controller fields stay empty unless given,
    // and every report claims the same usable and claimed byte counts, so only serial, verdict and
    // controller vary between calls.
    return Send(std::string(kSite) + "?CVR=1&VID=090C&PID=1000&DriverVersion=1100&SN=" + serial +
                "&Vendor=Generic&ProductModel=USB DISK&CEC=" + controllerVendor +
                "&CEM=" + controllerModel + "&Verdict=" + verdict +
                "&Usable=8053063680&Claimed=68719476736&Ver=1.5.6.6");
  }

  // Members are initialised in declaration order, so dir exists before store and hasher put their
  // files in it, and both exist before service takes their addresses.
  zentrova::testing::ScratchDir dir;
  Knowledge knowledge = LoadKnowledge(ShippedKnowledgeTexts());
  SqliteStore store{dir.File("observations.db")};
  SerialHasher hasher = SerialHasher::FromDataDirectory(dir.path());
  // Service gets pointers, so store and hasher must outlive it; the last argument always returns
  // the same value.
  Service service{knowledge, &store, &hasher, [] { return std::int64_t{1700000000}; }};
};

TEST_F(ServiceTest, IdentityAnswerNamesTheControllersReportedForTheVidAndPid) {
  // Before any report, the answer starts with "not known" and has no Tools line.
  const std::string unknown = Send(net::IdentityQueryAddress(Device("B1"), kSite)).body;
  EXPECT_EQ(unknown.find("Controller      : not known"), 0u) << unknown;
  EXPECT_EQ(unknown.find("Tools"), std::string::npos);

  // Two devices name one controller and a third names another, so the first is answered with 2 of
  // 3 and the other is listed with its count of 1 under Also reported.
  ReportProbed("A1", "SMI", "SM3257AA");
  ReportProbed("A2", "SMI", "SM3257AA");
  ReportProbed("A3", "Phison", "PS2251-07");
  // B1 itself was never reported: the answer comes from other devices of its VID and PID. '#'
  // separates the answer's lines.
  const Response known = Send(net::IdentityQueryAddress(Device("B1"), kSite));
  EXPECT_EQ(known.body,
            "Controller      : SMI#Controller model: SM3257AA#"
            "Reported by     : 2 of 3 devices with VID 090C and PID 1000#"
            "Also reported   : Phison PS2251-07 (1)##"
            "Tools           : http://zentrova.test.localhost:8080/tools/mass/SMI/");

  // A client that knows the vendor only finds it at index 1 or more.
  core::Row vendorOnly = Device("B2");
  vendorOnly[core::ControllerVendor] = "SMI";
  const std::string answer = Send(net::IdentityQueryAddress(vendorOnly, kSite)).body;
  // find returns npos when the text is missing, which is also at least 1, so it is the next check
  // that makes sure the vendor appears at all.
  EXPECT_GE(answer.find("SMI"), 1u);
  EXPECT_NE(answer.find("SMI"), std::string::npos);
}

TEST_F(ServiceTest, IdentityAnswerWarnsWhenDevicesOfItsVidAndPidWereFoundCounterfeit) {
  // The answer for a VID and PID with no reported controller; capacity warnings are appended after
  // it.
  const std::string unknown =
      "Controller      : not known: no device with VID 090C and PID 1000 has been reported with "
      "its controller yet";
  // A capacity report is answered with one recorded line, counted under its own request kind and
  // marked as stored.
  const Response recorded = ReportCapacity("C1", "genuine");
  EXPECT_EQ(recorded.status, 200);
  EXPECT_EQ(recorded.body, "#Capacity check  : recorded");
  EXPECT_EQ(recorded.kind, RequestKind::kCapacityReport);
  EXPECT_EQ(RequestKindName(recorded.kind), "capacity_report");  // its name in the metrics
  EXPECT_TRUE(recorded.stored);
  // A damaged verdict is stored but, like genuine, does not count as holding less than claimed.
  ASSERT_EQ(ReportCapacity("C2", "damaged").status, 200);
  // Neither holds less than it claims: the answer is what it was.
  EXPECT_EQ(Send(net::IdentityQueryAddress(Device("B1"), kSite)).body, unknown);

  // With C1 genuine, C2 damaged and C3 wrap-around, one of the three verified devices holds less,
  // giving 1 of 3; the warning follows the unknown text after a '#'.
  ASSERT_EQ(ReportCapacity("C3", "wrap-around").status, 200);
  const std::string warning =
      "Capacity check  : 1 of 3 verified devices with VID 090C and PID 1000 hold less than they "
      "claim#";
  EXPECT_EQ(Send(net::IdentityQueryAddress(Device("B1"), kSite)).body, unknown + "#" + warning);

  // With a controller known, the warning stands before the Tools line, where
  // the client puts its flash text.
  ASSERT_EQ(ReportCapacity("C4", "limbo", "SMI", "SM3257AA").status, 200);
  // C4 adds a limbo verdict and names a controller: the verdicts become 2 of 4 (C3 and C4), and
  // since C4 is the only report with a controller, it alone makes the controller known, 1 of 1.
  const std::string known = Send(net::IdentityQueryAddress(Device("B1"), kSite)).body;
  EXPECT_EQ(known,
            "Controller      : SMI#Controller model: SM3257AA#"
            "Reported by     : 1 of 1 devices with VID 090C and PID 1000#"
            "Capacity check  : 2 of 4 verified devices with VID 090C and PID 1000 hold less than "
            "they claim##"
            "Tools           : http://zentrova.test.localhost:8080/tools/mass/SMI/");
  // The same index from both ends means Tools appears once: the warning brought no second Tools
  // line.
  EXPECT_EQ(known.find("Tools"), known.rfind("Tools"));

  // The report page, reached by the short identity query, carries the same count in its own
  // wording.
  const Response page = service.Handle(
      Target("http://zentrova.x/ByReport.php?" + net::ShortIdentityQuery(Device("B1"))), kOrigin);
  EXPECT_NE(page.body.find("2 of 4 verified devices with this VID and PID hold less than they "
                           "claim"),
            std::string::npos);

  // Another PID shares none of these verdicts, so its answer has no capacity line.
  core::Row other = Device("B2");
  other[core::PidText] = "1001";
  EXPECT_EQ(Send(net::IdentityQueryAddress(other, kSite)).body.find("Capacity check"),
            std::string::npos);
}

TEST_F(ServiceTest, ReportedTextsCannotAddLinesToAnotherDevicesAnswer) {
  // The reported vendor holds '#' and '@', the line separators of the identity and flash answers,
  // and the word Tools; the model holds CR LF.
  ReportProbed("A1", "Evil#Line@Tools", "X\r\nY");
  const std::string answer = Send(net::IdentityQueryAddress(Device("B1"), kSite)).body;
  // Separators and CR LF are dropped and the reported Tools is no longer spelled as the label, so
  // the answer's only Tools line is the service's own.
  EXPECT_EQ(answer.find("Controller      : EvilLinetools#Controller model: XY#"), 0u) << answer;
  EXPECT_EQ(answer.find("Tools"), answer.rfind("Tools"));
}

TEST_F(ServiceTest, FlashAnswerCarriesTheConventionsAndTheCapacityCheck) {
  // This is the flash query ReportProbed sends, so the answer below is what a reporting client
  // gets back.
  core::Row row = Device("A1");
  row[core::ControllerVendor] = "SMI";
  row[core::ControllerModel] = "SM3257AA";
  row[core::FlashId] = "98DE9482";
  row[core::FlashCount1] = "1";
  row[core::FlashCount2] = "1";
  row[core::CapacityMb] = "65536";
  const std::string answer =
      Send(net::FlashQueryAddress(net::IdentityQueryAddress(row, kSite), row)).body;
  // Flash answers use '@' between lines and end with '#'. The knowledge gives 64 Gbit per CE, that
  // is 8 GiB, with one die and both flash counts 1, while 65536 MB claims 64 GiB, eight times as
  // much, hence the fake capacity line.
  EXPECT_EQ(answer,
            "Toshiba       Type:MLC  @Flash ID        : 98DE9482@"
            "Density per CE  : 64 Gbit (8 GiB)@Dies per CE     : 1@Cell type       : MLC@"
            "Page size       : unknown@Block size      : unknown@"
            "Capacity check: the flash holds about 8 GiB, the device claims 64 GiB: likely a fake "
            "capacity#");
}

TEST_F(ServiceTest, VersionAndSsdAnswers) {
  const std::string site = "http://zentrova.test.localhost:8080/en/";
  // The version check the client builds for the current version is answered with a '#' but no
  // update prompt; an older Ver gets one.
  const std::string same = Send(net::VersionCheckAddress(site)).body;
  EXPECT_NE(same.find('#'), std::string::npos);
  EXPECT_EQ(same.find("update now"), std::string::npos);
  // This target is written in origin form directly, so it skips Target.
  const std::string older = service.Handle("/en/?CKV=1&Ver=1.5.0.1", kOrigin).body;
  EXPECT_NE(older.find("update now"), std::string::npos) << older;

  core::Row ssd{};
  ssd[core::FriendlyName] = "OCZ-VERTEX3";
  // This SSD answer comes from the shipped knowledge alone, since the store holds nothing yet.
  EXPECT_EQ(Send(net::SsdQueryAddress(site, net::SsdQueryTemplate(ssd))).body,
            "Controller      : SandForce#Controller model: SF-2281");
  ssd[core::FriendlyName] = "NO SUCH DISK";
  // An unknown model gets a one-line answer without '#'; query is kept to ask again after reports.
  const std::string query = net::SsdQueryAddress(site, net::SsdQueryTemplate(ssd));
  EXPECT_EQ(Send(query).body.find('#'), std::string::npos);

  // Two users' disks of that model named their controller in SSD reports:
  // the next query is answered from them.
  for (const char* serial : {"S1", "S2"}) {
    // Each report is built on the query address of the same row, so it names the model query asks
    // for and its own serial.
    ssd[core::SerialNumber] = serial;
    ssd[core::ControllerVendor] = "Marvell";
    ssd[core::ControllerModel] = "88SS1074";
    Send(net::SsdReportAddress(net::SsdQueryAddress(site, net::SsdQueryTemplate(ssd)), ssd));
  }
  // Two serials give 2 of 2; the shipped knowledge had no entry, so the answer rests on the
  // reports alone.
  EXPECT_EQ(Send(query).body,
            "Controller      : Marvell#Controller model: 88SS1074#"
            "Reported by     : 2 of 2 disks of this model");
}

TEST_F(ServiceTest, UnreadableRequestGets400AndStoresNothing) {
  // The last target is a full capacity report but with a verdict other than genuine, damaged,
  // wrap-around, limbo or chain, the ones the other tests use.
  for (const std::string target :
       {"/en/?VID=1", "/en/?hello", "/en/?CKV=7&Ver=1", "/en/?", "/ByReport.php?V=1",
        "/en/?CVR=1&VID=090C&PID=1000&DriverVersion=1100&SN=C1&Vendor=G&ProductModel=U&CEC=&CEM="
        "&Verdict=fake&Usable=1&Claimed=2&Ver=1.5.6.6"}) {
    const Response r = service.Handle(target, kOrigin);
    EXPECT_EQ(r.status, 400) << target;
    EXPECT_EQ(r.body.find("Bad request: "), 0u) << target;
    EXPECT_EQ(r.kind, RequestKind::kBadRequest);
  }
  // The count stays 0: no rejected request is stored, the capacity report included.
  EXPECT_EQ(store.ObservationCount(), 0);
}

TEST_F(ServiceTest, StoreThatIsDownGives503) {
  // Only the store fails here; knowledge and hasher are the fixture's.
  DownStore down;
  Service failing{knowledge, &down, &hasher, [] { return std::int64_t{0}; }};
  const Response failed =
      failing.Handle(Target(net::IdentityQueryAddress(Device("A"), kSite)), kOrigin);
  // 503 sets a store that cannot answer apart from the 400 of a bad request.
  EXPECT_EQ(failed.status, 503);
  EXPECT_EQ(failed.failure, "down");  // for the log, not for the client
  EXPECT_EQ(failed.body.find("down"), std::string::npos);
  // A version check is answered without the store, so it still gets 200 while every store call
  // throws.
  EXPECT_EQ(failing.Handle("/en/?CKV=1&Ver=1.5.6.6", kOrigin).status, 200);
}

TEST_F(ServiceTest, ReportPageShowsWhatIsKnownWithEveryValueEscaped) {
  ReportProbed("A1", "SMI", "SM3257AA");
  // The second report names a vendor that is HTML markup; the page for this VID and PID must show
  // it as escaped text.
  ReportProbed("A2", "<script>alert(1)</script>", "M");
  core::Row row = Device("A1");
  const Response page = service.Handle(
      Target("http://zentrova.x/ByReport.php?" + net::ShortIdentityQuery(row)), kOrigin);
  ASSERT_EQ(page.status, 200);
  // The report page is HTML, unlike the '#'-separated text answers.
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.body.find("<svg"), std::string::npos);
  EXPECT_NE(page.body.find("/tools/mass/SMI/"), std::string::npos);
}

// The page of a reported serial and of one never reported are the same but
// for the serial itself: nothing stored of one device shows.
TEST_F(ServiceTest, ReportPageDoesNotTellWhetherASerialWasReported) {
  ReportProbed("A1", "SMI", "SM3257AA");
  // pageOf asks for the report page of a Device row with the given serial; all other fields are
  // the same for both rows.
  const auto pageOf = [this](const std::string& serial) {
    const Response page = service.Handle(
        Target("http://zentrova.x/ByReport.php?" + net::ShortIdentityQuery(Device(serial))),
        kOrigin);
    EXPECT_EQ(page.status, 200);
    return page.body;
  };
  std::string reported = pageOf("A1");
  const std::string unknown = pageOf("Q9");
  ASSERT_NE(reported.find("<td>A1</td>"), std::string::npos);
  // 11 is the length of "<td>A1</td>", the same as that of "<td>Q9</td>", so after the serial cell
  // is swapped the two pages must match byte for byte.
  reported.replace(reported.find("<td>A1</td>"), 11, "<td>Q9</td>");
  EXPECT_EQ(reported, unknown);
}

TEST_F(ServiceTest, EveryPageTheReportsLinkToExists) {
  // Some paths are given percent-encoded and must be served in that form.
  for (const std::string path : {"/",
                                 "/?Zentrova",
                                 "/tools/mass/",
                                 "/tools/mass/Phison/",
                                 "/tools/mass/SMI/",
                                 "/tools/mass/USBest/",
                                 "/tools/mass/SSS/",
                                 "/tools/mass/UMPTool/",
                                 "/tools/mass/Innostor/",
                                 "/tools/mass/Skymedi/",
                                 "/tools/mass/dm/",
                                 "/tools/mass/Alcor/",
                                 "/tools/mass/Micov/",
                                 "/tools/mass/iCreate/",
                                 "/ssd/",
                                 "/zentrova_en.exe",
                                 "/forum-31-1.html",
                                 "/t/4k%E5%AF%B9%E9%BD%90/",
                                 "/t/SMART/",
                                 "/t/trim/",
                                 "/t/ncq/",
                                 "/t/apm/",
                                 "/t/aam/",
                                 "/t/48%E4%BD%8D%E5%AF%BB%E5%9D%80/",
                                 "/technology/mass/AlcorMP_AU_FC_SC.html",
                                 "/tools/others/duiqi.html"}) {
    EXPECT_EQ(service.Handle(path, kOrigin).status, 200) << path;
  }
  // A family page not in the knowledge gives 404, so the 200s above do not come from a catch-all.
  EXPECT_EQ(service.Handle("/tools/mass/Nothing/", kOrigin).status, 404);
}

TEST_F(ServiceTest, AccessLogShowsTheSerialOnlyAsAHash) {
  // The expected log text is "SN=h:" followed by the first 16 characters of the hasher's output
  // for the text "SECRET&SERIAL".
  const std::string identity = Target(net::IdentityQueryAddress(Device("SECRET++SERIAL"), kSite));
  const std::string hashed = "SN=h:" + hasher.Hash("SECRET&SERIAL").substr(0, 16);
  // The lookalike puts "SN=ABCD" into its revision, which lands in DriverVersion before the real
  // SN field; only the real field may be hashed.
  core::Row lookalike = Device("AB");
  lookalike[core::RevisionString] = "SN=ABCD";
  struct Case {
    std::string name, target, shown;
  };
  // `shown` is a part the line holds; "SECRET" and "SN=AB&" never show.
  const std::vector<Case> cases = {
      {"origin form", identity, hashed},
      {"absolute form", std::string(kOrigin) + identity, hashed},
      {"serial text in an earlier field", Target(net::IdentityQueryAddress(lookalike, kSite)),
       "DriverVersion=SN=ABCD&SN=h:" + hasher.Hash("AB").substr(0, 16) + "&Vendor="},
      {"report page", "/ByReport.php?V=1&P=2&DV=3&SN=SECRET&PM=4&MP=5&VR=6",
       "SN=h:" + hasher.Hash("SECRET").substr(0, 16) + "&PM=4"},
      {"capacity report",
       "/en/?CVR=1&VID=1&PID=2&DriverVersion=3&SN=SECRET&Vendor=4&ProductModel=5&CEC=&CEM="
       "&Verdict=limbo&Usable=1&Claimed=2&Ver=6",
       "DriverVersion=3&SN=h:" + hasher.Hash("SECRET").substr(0, 16) + "&Vendor=4"},
      {"unreadable request", "/en/?SN=SECRET", "/en/?<unreadable query of 9 bytes>"},
      {"other path", "/en?VID=1&SN=SECRET", "/en?<unreadable query of 15 bytes>"},
      {"any case", "/x/?a=1&sn=SECRET", "/x/?<unreadable query of 13 bytes>"},
      {"version check", "/en/?CKV=1&Ver=1.5.6.6", "/en/?CKV=1&Ver=1.5.6.6"},
      {"page", "/tools/mass/?x=1", "/tools/mass/?x=1"},
  };
  // The logged target must lack SECRET and the clear serial AB followed by '&', and must hold
  // shown. A query that cannot be read is replaced by its length and only the path is kept:
  // "SN=SECRET" is 9 bytes, "VID=1&SN=SECRET" 15 and "a=1&sn=SECRET" 13.
  for (const Case& c : cases) {
    const std::string logged = service.LoggedTarget(c.target);
    EXPECT_EQ(logged.find("SECRET"), std::string::npos) << c.name << ": " << logged;
    EXPECT_EQ(logged.find("SN=AB&"), std::string::npos) << c.name << ": " << logged;
    EXPECT_NE(logged.find(c.shown), std::string::npos) << c.name << ": " << logged;
  }
}

TEST(SerialHashTest, SecretIsMadeOnceReadableByTheOwnerOnly) {
  zentrova::testing::ScratchDir dir;
  // The first hasher creates the secret file in the directory; its mode must be read and write for
  // the owner and nothing for anyone else.
  const std::string first = SerialHasher::FromDataDirectory(dir.path()).Hash("ABC");
  EXPECT_EQ(
      std::filesystem::status(dir.path() / "secret").permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A second hasher on the same directory reuses the secret, so the same serial hashes the same.
  EXPECT_EQ(SerialHasher::FromDataDirectory(dir.path()).Hash("ABC"), first);
  // A hash is 64 characters; the log shows only its first 16.
  EXPECT_EQ(first.size(), 64u);
  // An empty serial gives an empty hash.
  EXPECT_EQ(SerialHasher::FromDataDirectory(dir.path()).Hash(""), "");
  zentrova::testing::ScratchDir other;
  // A new directory gets a new secret, so the hash of "ABC" differs.
  EXPECT_NE(SerialHasher::FromDataDirectory(other.path()).Hash("ABC"), first);
}

TEST(KnowledgeTest, ShippedDataAgreesWithTheProgram) {
  const Knowledge k = LoadKnowledge(ShippedKnowledgeTexts());
  // The shipped data's current version must equal the program's version constant.
  EXPECT_EQ(k.version.current, net::kProgramVersion);
  // Each lookup below returns the families for a vendor and model, whose page is the tools page
  // they link to.
  EXPECT_EQ(k.families.size(), 13u);
  EXPECT_EQ(FamiliesOf(k, "(unknown)", "DM8261")[0]->page, "dm");
  EXPECT_EQ(FamiliesOf(k, "ITE", "IT1167")[0]->page, "USBest");
}

TEST(KnowledgeTest, BrokenDataFileIsNamed) {
  KnowledgeTexts texts = ShippedKnowledgeTexts();
  // A family whose name is a number instead of text must fail to load.
  texts.tools = "{\"families\": [{\"name\": 1}]}";
  try {
    LoadKnowledge(texts);
    FAIL() << "no error";
  } catch (const KnowledgeError& e) {
    // The error message must contain the path of the tools data file.
    EXPECT_NE(std::string(e.what()).find("data/service/tools.json"), std::string::npos);
  }
}

}  // namespace
}  // namespace zentrova::service
