// Records that cross the anti-phishing service's interfaces. Only what the
// service shows of them is declared: it reads none of them and writes only
// the leading flag of HeuristicVerdictInfo.
#pragma once

// Options of one analysis, given to every CreateSession.
struct AnalysisOptions {};

// Parameters of an HTTP session, given to the HTTP CreateSession operations.
struct HttpSessionParams {};

// A session's verdict, filled by GetVerdict.
struct Verdict {};

// What an analysis learned about one URL, filled by IMailSession::AddUrl.
struct UrlInfo {};

// The heuristic part of a verdict. It begins with a one-byte boolean; the
// members after it are not shown by the service.
struct HeuristicVerdictInfo {
    bool flag;
};
