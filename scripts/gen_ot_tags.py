#!/usr/bin/env python3
"""Makes the known-feature and known-language tables of the layout model.

Writes resources/data/builtin/ot_features.tsv (250 rows) and ot_languages.tsv (634 rows), which the core
compiles in (qm_embed_resource). The row order, the duplicate DIV row and the deprecated rows are the
program's own and are fixed below; the descriptions come from a transcription of the OpenType layout
tag registry (two TSV files: tag, name, ...), given with --registry.

    scripts/gen_ot_tags.py --registry DIR [--out resources/data/builtin]

The output is UTF-8 without a byte-order mark, LF line ends, one header line starting with '#':
    ot_features.tsv   tag <TAB> deprecated (0/1) <TAB> description
    ot_languages.tsv  tag (padded to four) <TAB> description <TAB> short name when it is not the
                      description written as one word (else empty)
The short names are derived from the descriptions when the tables are read.
"""

import argparse
import os
import re
import sys

# The known features in table order; "cv01-cv99" and "ss01-ss20" stand for their numbered runs.
FEATURE_KEYS = """
    aalt abvf abvm abvs afrc akhn blwf blwm blws calt case ccmp cfar chws cjct clig cpct cpsp cswh curs
    cv01-cv99 c2pc c2sc dist dlig dnom dtls expt falt fin2 fin3 fina flac frac fwid half haln halt hist
    hkna hlig hngl hojo hwid init isol ital jalt jp78 jp83 jp90 jp04 kern lfbd liga ljmo lnum locl ltra
    ltrm mark med2 medi mgrk mkmk mset nalt nlck nukt numr onum opbd ordn ornm palt pcap pkna pnum pref
    pres pstf psts pwid qwid rand rclt rkrf rlig rphf rtbd rtla rtlm ruby rvrn salt sinf size smcp smpl
    ss01-ss20 ssty stch subs sups swsh titl tjmo tnam tnum trad twid unic valt vatu vchw vert vhal vjmo
    vkna vkrn vpal vrt2 vrtr zero crcy dpng jajp kokr vivn zhcn zhtw trak vrot
"""

# The deprecated features close the table, with texts of their own.
DEPRECATED_FEATURES = {
    "crcy": "Currency",
    "dpng": "Diphthongs",
    "jajp": "Japanese Forms",
    "kokr": "Korean Forms",
    "vivn": "Vietnamese Forms",
    "zhcn": "Simplified Chinese Forms",
    "zhtw": "Traditional Chinese Forms",
    "trak": "Trak",
    "vrot": "Vrot",
}

# The known language systems in table order (DIV occurs twice; every search finds the first).
LANGUAGE_KEYS = """
    ABA ABK ACH ACR ADY AFK AFR AGW AIO AKA AKB ALS ALT AMH ANG APPH ARA ARG ARI ARK ASM AST ATH AVN AVR
    AWA AYM AZB AZE BAD BAD0 BAG BAL BAN BAR BAU BBC BBR BCH BCR BDY BEL BEM BEN BGC BGQ BGR BHI BHO BIK
    BIL BIS BJJ BKF BLI BLK BLN BLT BMB BML BOS BPY BRE BRH BRI BRM BRX BSH BSK BTD BTI BTK BTM BTS BTX
    BTZ BUG BYV CAK CAT CBK CCHN CEB CGG CHA CHE CHG CHH CHI CHK CHK0 CHO CHP CHR CHU CHY CJA CJM CMR
    COP COR COS CPP CRE CRR CRT CSB CSL CSY CTG CTT CUK DAG DAN DAR DAX DCR DEU DGO DGR DHG DIV DIQ DIV
    DJR DJR0 DNG DNJ DNK DRI DUJ DUN DZN EBI ECR EDO EFI ELL EMK ENG ERZ ESP ESU ETI EUQ EVK EVN EWE FAN
    FAN0 FAR FAT FIN FJI FLE FMP FNE FON FOS FRA FRC FRI FRL FRP FTA FUL FUV GAD GAE GAG GAL GAR GAW GEZ
    GIH GIL GIL0 GKP GLK GMZ GNN GOG GON GRN GRO GUA GUC GUF GUJ GUZ HAI HAI0 HAL HAR HAU HAW HAY HAZ
    HBN HEI HER HIL HIN HMA HMD HMN HMO HMZ HND HO HRI HRV HUN HYE HYE0 IBA IBB IBO IDO IJO ILE ILO INA
    IND ING INU INUK IPK IPPH IRI IRT IRU ISL ISM ITA IWR JAM JAN JAV JBO JCT JII JUD JUL KAB KAB0 KAC
    KAL KAN KAR KAT KAW KAZ KDE KEA KEB KEK KGE KHA KHK KHM KHS KHT KHV KHW KIK KIR KIS KIU KJD KJP KJZ
    KKN KLM KMB KMN KMO KMS KMZ KNR KOD KOH KOK KOM KON KON0 KOP KOR KOS KOZ KPL KRI KRK KRL KRM KRN KRT
    KSH KSH0 KSI KSM KSW KUA KUI KUL KUM KUR KUU KUY KWK KYK KYU LAD LAH LAK LAM LAO LAT LAZ LCR LDK LEF
    LEZ LIJ LIM LIN LIS LJP LKI LMA LMB LMO LMW LOM LPO LRC LSB LSM LTH LTZ LUA LUB LUG LUH LUO LVI MAD
    MAG MAH MAJ MAK MAL MAM MAN MAP MAR MAW MBN MBO MCH MCR MDE MDR MEN MER MFA MFE MIN MIZ MKD MKR MKW
    MLE MLG MLN MLR MLY MND MNG MNI MNK MNX MOH MOK MOL MON MONT MOR MOS MRI MTH MTS MUN MUS MWL MWW MYN
    MZN NAG NAH NAN NAP NAS NAU NAV NCR NDB NDC NDG NDS NEP NEW NGA NGR NHC NIS NIU NKL NKO NLD NOE NOG
    NOR NOV NSM NSO NTA NTO NYM NYN NZA OCI OCR OJB ORI ORO OSS PAA PAG PAL PAM PAN PAP PAP0 PAS PAU PCC
    PCD PDC PGR PHK PIH PIL PLG PLK PMS PNB POH PON PRO PTG PWO QIN QUC QUH QUZ QVI QWH RAJ RAR RBU RCR
    REJ RIA RHG RIF RIT RKW RMS RMY ROM ROY RSY RTM RUA RUN RUP RUS SAD SAN SAS SAT SAY SCN SCO SCS SEK
    SEL SFM SGA SGO SGS SHI SHN SIB SID SIG SKS SKY SLA SLV SML SMO SNA SNA0 SND SNH SNK SOG SOP SOT SQI
    SRB SRD SRK SRR SSL SSM STQ SUK SUN SUR SVA SVE SWA SWK SWZ SXT SXU SYL SYR SYRE SYRJ SYRN SZL TAB
    TAJ TAM TAT TCR TDD TEL TET TGL TGN TGR TGY THA THT TIB TIV TJL TKM TLI TMH TMN TNA TNE TNG TOD TOD0
    TPI TRK TSG TSJ TUA TUL TUM TUV TVL TWI TYZ TZM TZO UDM UKR UMB URD USB UYG UZB VEC VEN VIT VOL VRO
    WA WAG WAR WCI WCR WEL WLF WLN WTM XBD XHS XJB XKF XOG XPE XUB XUJ YAK YAO YAP YBA YCR YGP YIC YIM
    YNA YWQ ZEA ZGH ZHA ZHH ZHP ZHS ZHT ZHTM ZND ZUL ZZA
"""

# Rows whose short name keeps the registry's qualifier.
LANGUAGE_SHORT_NAMES = {
    "BMB": "BambaraBamanankan",
    "BTD": "BatakDairiPakpak",
    "CHI": "ChichewaChewaNyanja",
    "DGO": "DogriIndividualLanguage",
    "DGR": "DogriMacrolanguage",
    "DIV": "DivehiDhivehiMaldivian",
    "FLE": "DutchFlemish",
    "GAE": "ScottishGaelicGaelic",
    "GIL0": "KiribatiGilbertese",
    "GKP": "KpelleGuinea",
    "HAI": "HaitianHaitianCreole",
    "HAL": "HalamFalamChin",
    "KAW": "KawiOldJavanese",
    "KEA": "KabuverdianuCrioulo",
    "KIK": "KikuyuGikuyu",
    "KIR": "KirghizKyrgyz",
    "NYN": "NorwegianNynorskNynorskNorwegian",
    "ORI": "OdiaFormerlyOriya",
    "QUH": "QuechuaBolivia",
    "QVI": "QuechuaEcuador",
    "QWH": "QuechuaPeru",
    "SNH": "SinhalaSinhalese",
    "SYRE": "SyriacEstrangelaScriptVariantEquivalentToISO15924Syre",
    "SYRJ": "SyriacWesternScriptVariantEquivalentToISO15924Syrj",
    "SYRN": "SyriacEasternScriptVariantEquivalentToISO15924Syrn",
    "XPE": "KpelleLiberia",
}

FEATURE_COUNT = 250
LANGUAGE_COUNT = 634


def expand_feature_keys():
    keys = []
    for word in FEATURE_KEYS.split():
        run = re.fullmatch(r"(cv|ss)01-\1(\d\d)", word)
        if run:
            keys += ["%s%02d" % (run.group(1), n) for n in range(1, int(run.group(2)) + 1)]
        else:
            keys.append(word)
    return keys


def read_registry(path):
    """Rows of a registry TSV: {tag without padding: name}; the first row of a tag wins."""
    rows = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 2 or not fields[0].strip() or not fields[1].strip():
                sys.exit("%s:%d: expected a tag and a name" % (path, number))
            rows.setdefault(fields[0].rstrip(" "), fields[1].strip())
    return rows


def feature_description(tag, registry):
    if tag in DEPRECATED_FEATURES:
        return DEPRECATED_FEATURES[tag]
    number = tag[2:]
    if tag.startswith("cv") and number.isdigit():
        return "Character Variants " + number
    if tag.startswith("ss") and number.isdigit():
        return "Stylistic Set %d" % int(number)
    if tag not in registry:
        sys.exit("feature %s is not in the registry" % tag)
    return registry[tag]


def without_qualifier(name):
    return re.sub(r"\s*\([^)]*\)", "", name).strip()


def language_one_word(description):
    """The description as one word: blanks, hyphens and commas removed, the next letter upper-cased."""
    out = []
    upper_next = False
    for c in description:
        if c in " -,":
            upper_next = True
            continue
        if upper_next and "a" <= c <= "z":
            c = c.upper()
        elif upper_next and c.isalpha() and c.lower() == c and c.upper() != c:
            sys.exit("%r: a non-ASCII letter would need upper-casing" % description)
        upper_next = False
        out.append(c)
    return "".join(out)


def check_field(text, what):
    if not text or "\t" in text or "\n" in text or "\r" in text:
        sys.exit("%s: %r cannot be written as a TSV field" % (what, text))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--registry", required=True,
                        help="folder with the registry transcription (features.tsv, languages.tsv)")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "data", "builtin"))
    args = parser.parse_args()

    feature_registry = read_registry(os.path.join(args.registry, "features.tsv"))
    language_registry = read_registry(os.path.join(args.registry, "languages.tsv"))

    features = expand_feature_keys()
    if len(features) != FEATURE_COUNT:
        sys.exit("%d feature keys, expected %d" % (len(features), FEATURE_COUNT))
    languages = LANGUAGE_KEYS.split()
    if len(languages) != LANGUAGE_COUNT:
        sys.exit("%d language keys, expected %d" % (len(languages), LANGUAGE_COUNT))

    feature_lines = ["# tag\tdeprecated\tdescription"]
    for tag in features:
        if len(tag) != 4:
            sys.exit("feature tag %r is not four characters" % tag)
        description = feature_description(tag, feature_registry)
        check_field(description, tag)
        feature_lines.append("%s\t%d\t%s" % (tag, 1 if tag in DEPRECATED_FEATURES else 0, description))

    language_lines = ["# tag\tdescription\tshort name when not the description as one word"]
    for key in languages:
        if key not in language_registry:
            sys.exit("language %s is not in the registry" % key)
        if len(key) > 4:
            sys.exit("language tag %r is longer than four characters" % key)
        description = without_qualifier(language_registry[key])
        check_field(description, key)
        language_one_word(description)  # refuses what the reader could not derive
        short_name = LANGUAGE_SHORT_NAMES.get(key, "")
        if "(" in language_registry[key] and not short_name:
            sys.exit("language %s has a qualifier but no short name of its own" % key)
        language_lines.append("%s\t%s\t%s" % (key.ljust(4), description, short_name))

    os.makedirs(args.out, exist_ok=True)
    for name, lines in (("ot_features.tsv", feature_lines), ("ot_languages.tsv", language_lines)):
        with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
