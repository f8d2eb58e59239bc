#!/usr/bin/env python3
"""Regenerates the seed-data upgrade steps of a new company from their sources.

    python3 tools/gen-seed-data.py [--banks-dir DIR]

Writes, under resources/:
  paises/paises.csv             country list (alpha-2 code, Spanish name, source)
  version/0005-paises.sql       INSERTs into PAISES
  version/0006-provincias.sql   INSERTs into PROVINCIAS (the 52 provinces, INE codes)
  banks/bancos.csv              reconciled Spanish bank codes with the provenance of every row
  version/0007-bancos.sql       INSERTs into BANCOS

Inputs: Debian's iso-codes package (ISO 3166-1 with its Spanish translation) and the
three bank lists described in resources/banks/README.md. The generated files are
committed, so building the program never needs these inputs.

Every statement ends with ";" at the end of its line and no line of the output ends
with ";" otherwise: the upgrade runner cuts statements exactly there.
"""

import argparse
import collections
import csv
import gettext
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "resources")

# Short names in everyday Spanish where the ISO Spanish translation gives the formal
# long name, an outdated form or a spelling slip. Everything else is iso-codes' own.
COUNTRY_OVERRIDES = {
    "AX": "Islas Åland",
    "BO": "Bolivia",
    "BQ": "Bonaire, San Eustaquio y Saba",
    "CD": "República Democrática del Congo",
    "CG": "República del Congo",
    "CI": "Costa de Marfil",
    "FM": "Micronesia",
    "IR": "Irán",
    "KP": "Corea del Norte",
    "KR": "Corea del Sur",
    "LA": "Laos",
    "MD": "Moldavia",
    "PS": "Palestina",
    "RU": "Rusia",
    "SY": "Siria",
    "TR": "Turquía",
    "TW": "Taiwán",
    "TZ": "Tanzania",
    "VA": "Ciudad del Vaticano",
    "VE": "Venezuela",
    "VN": "Vietnam",
}

# INE province codes (also the first two digits of Spanish postal codes).
PROVINCES = [
    ("01", "Araba/Álava"), ("02", "Albacete"), ("03", "Alicante/Alacant"), ("04", "Almería"),
    ("05", "Ávila"), ("06", "Badajoz"), ("07", "Illes Balears"), ("08", "Barcelona"),
    ("09", "Burgos"), ("10", "Cáceres"), ("11", "Cádiz"), ("12", "Castellón/Castelló"),
    ("13", "Ciudad Real"), ("14", "Córdoba"), ("15", "A Coruña"), ("16", "Cuenca"),
    ("17", "Girona"), ("18", "Granada"), ("19", "Guadalajara"), ("20", "Gipuzkoa"),
    ("21", "Huelva"), ("22", "Huesca"), ("23", "Jaén"), ("24", "León"),
    ("25", "Lleida"), ("26", "La Rioja"), ("27", "Lugo"), ("28", "Madrid"),
    ("29", "Málaga"), ("30", "Murcia"), ("31", "Navarra"), ("32", "Ourense"),
    ("33", "Asturias"), ("34", "Palencia"), ("35", "Las Palmas"), ("36", "Pontevedra"),
    ("37", "Salamanca"), ("38", "Santa Cruz de Tenerife"), ("39", "Cantabria"), ("40", "Segovia"),
    ("41", "Sevilla"), ("42", "Soria"), ("43", "Tarragona"), ("44", "Teruel"),
    ("45", "Toledo"), ("46", "Valencia/València"), ("47", "Valladolid"), ("48", "Bizkaia"),
    ("49", "Zamora"), ("50", "Zaragoza"), ("51", "Ceuta"), ("52", "Melilla"),
]


def q(text):
    """An Access text literal."""
    return "'" + text.replace("'", "''") + "'"


def write_sql(name, lines):
    for line in lines:
        assert line.endswith(";") and "\n" not in line, line
    with open(os.path.join(RES, "version", name), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def countries():
    data = json.load(open("/usr/share/iso-codes/json/iso_3166-1.json", encoding="utf-8"))["3166-1"]
    es = gettext.translation("iso_3166-1", localedir="/usr/share/locale", languages=["es"])
    rows = []
    for c in data:
        code = c["alpha_2"]
        if code in COUNTRY_OVERRIDES:
            rows.append((code, COUNTRY_OVERRIDES[code], "override"))
        else:
            rows.append((code, es.gettext(c["name"]), "iso-codes"))
    rows.sort()
    names = [r[1] for r in rows]
    dup = [n for n, k in collections.Counter(names).items() if k > 1]
    assert not dup, dup
    with open(os.path.join(RES, "paises", "paises.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["ID_PAISES", "Nombre", "origen"])
        w.writerows(rows)
    write_sql("0005-paises.sql", [
        "INSERT INTO PAISES (ID_PAISES, Nombre, ID_IDIOMAS, Nacionalidad) VALUES (%s, %s, 'ES', '');"
        % (q(code), q(name)) for code, name, _ in rows])
    return len(rows)


def provinces():
    assert len(PROVINCES) == 52
    write_sql("0006-provincias.sql", [
        "INSERT INTO PROVINCIAS (ID_PROVINCIAS, ID_PAISES, Nombre, ID_IDIOMAS) VALUES (%s, 'ES', %s, 'ES');"
        % (q(code), q(name)) for code, name in PROVINCES])


def bic11(bic):
    bic = bic.strip().upper()
    return bic + "XXX" if len(bic) == 8 else bic


def banks(banks_dir):
    """Reconciles the register and the two code-to-BIC lists (rule in resources/banks/README.md)."""
    register = {r["COD_BE"]: r for r in csv.DictReader(
        open(os.path.join(banks_dir, "bde_REGBANESP_CONESTAB_A.csv"), encoding="utf-8"))}

    s_rows = collections.defaultdict(list)
    for r in csv.DictReader(open(os.path.join(banks_dir, "es_bank_bic_schwifty.csv"), encoding="utf-8")):
        s_rows[r["bank_code"]].append(r)
    t_list = {r["ENTIDAD"]: bic11(r["BIC"]) for r in csv.DictReader(
        open(os.path.join(banks_dir, "oca_bics_from_TARGET2_BE_BIC.csv"), encoding="utf-8")) if r["BIC"].strip()}

    def s_bic(code):
        rows = [r for r in s_rows.get(code, []) if r["bic"].strip()]
        manual = [r for r in rows if r["source"] == "manual"]
        pick = manual or rows
        return bic11(pick[0]["bic"]) if pick else ""

    def successors(code):
        chain, seen = [], set()
        while code in register and register[code]["FCHBAJA"] and \
                register[code]["CODENTSUC"] not in ("", "0000") and code not in seen:
            seen.add(code)
            code = register[code]["CODENTSUC"]
            chain.append(code)
        return chain

    codes = sorted(set(s_rows) | set(t_list))
    owners = collections.defaultdict(set)
    for code in codes:
        for b in (s_bic(code), t_list.get(code, "")):
            if b:
                owners[b].add(code)

    out, dropped = [], []
    for code in codes:
        s, t = s_bic(code), t_list.get(code, "")
        chain = successors(code)
        if s and t and s == t:
            bic, src, rule = s, "S+T", "agree"
        elif s and not t:
            bic, src, rule = s, "S", "only"
        elif t and not s:
            bic, src, rule = t, "T", "only"
        elif not s and not t:
            continue
        else:
            chain_bics = {s_bic(c) for c in chain} | {t_list.get(c, "") for c in chain}
            s_foreign = bool(owners[s] - {code} - set(chain))
            t_foreign = bool(owners[t] - {code} - set(chain))
            if s in chain_bics and t not in chain_bics:
                bic, src, rule = s, "S", "successor"
            elif t in chain_bics and s not in chain_bics:
                bic, src, rule = t, "T", "successor"
            elif not chain and s_foreign and not t_foreign:
                bic, src, rule = t, "T", "borrowed"
            elif not chain and t_foreign and not s_foreign:
                bic, src, rule = s, "S", "borrowed"
            else:
                bic, src, rule = s, "S", "newer"
        reg = register.get(code)
        if reg:
            name = reg["NOMBRE50"].strip()
            name_src = "R " + (reg["FECHACTUALIZA"] or reg["TIMESTAMP_1032"].split(" ")[0])
            status = ("baja " + reg["FCHBAJA"] + (" -> " + ">".join(chain) if chain else "")) if reg["FCHBAJA"] else "activa"
        elif s_rows.get(code):
            name = s_rows[code][0]["name"].strip()
            name_src = "S"
            status = "no registrada"
        else:
            # A code neither the register nor the list S names (securities houses and
            # market infrastructure of list T): a BIC without a bank name would blank
            # the bank name of an account, so it is left out.
            dropped.append(code)
            continue
        out.append((code, name[:100], bic, src, rule, name_src, status))

    with open(os.path.join(RES, "banks", "bancos.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["ID_BANCOS", "Nombre", "BIC", "origen_bic", "regla", "origen_nombre", "registro"])
        w.writerows(out)
    write_sql("0007-bancos.sql", [
        "INSERT INTO BANCOS (ID_BANCOS, Nombre, BIC) VALUES (%s, %s, %s);" % (q(c), q(n), q(b))
        for c, n, b, *_ in out])
    print("banks left out (no name in any source):", " ".join(dropped))
    return collections.Counter(r[4] for r in out), len(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--banks-dir", default=os.path.join(os.path.dirname(ROOT), "shared", "standards", "banks"))
    args = ap.parse_args()
    print("countries:", countries())
    provinces()
    rules, n = banks(args.banks_dir)
    print("banks:", n, dict(rules))


if __name__ == "__main__":
    sys.exit(main())
