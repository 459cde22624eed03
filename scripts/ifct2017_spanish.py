"""Spanish names of the foods of the Indian Food Composition Tables 2017.

A food's name in the tables is a head ("Rice", "Bitter gourd") followed by
qualifiers separated by commas ("raw", "milled"). The head is translated with
its grammatical gender, each qualifier in the form that agrees with it. Local
names of varieties and of fish that have no Spanish name stay as they are.
Used by convert-ifct2017.py.
"""

import re

# English head: (Spanish, gender "m" / "f", number "s" / "p").
HEADS = {
    "Amaranth seed": ("Semilla de amaranto", "f", "s"), "Bajra": ("Mijo perla (bajra)", "m", "s"),
    "Barley": ("Cebada", "f", "s"), "Jowar": ("Sorgo (jowar)", "m", "s"), "Maize": ("Maíz", "m", "s"),
    "Quinoa": ("Quinoa", "f", "s"), "Ragi": ("Mijo africano (ragi)", "m", "s"),
    "Rice flakes": ("Copos de arroz", "m", "p"), "Rice puffed": ("Arroz inflado", "m", "s"),
    "Rice": ("Arroz", "m", "s"), "Samai": ("Mijo menor (samai)", "m", "s"),
    "Varagu": ("Mijo kodo (varagu)", "m", "s"), "Wheat flour": ("Harina de trigo", "f", "s"),
    "Wheat": ("Trigo", "m", "s"), "Bengal gram": ("Garbanzo", "m", "s"),
    "Black gram": ("Judía mungo negra (urad)", "f", "s"), "Cowpea": ("Caupí", "m", "s"),
    "Field bean": ("Haba", "f", "s"), "Green gram": ("Judía mungo", "f", "s"),
    "Horse gram": ("Frijol de caballo", "m", "s"), "Lentil dal": ("Lenteja partida (dal)", "f", "s"),
    "Lentil whole": ("Lenteja entera", "f", "s"), "Moth bean": ("Judía polilla", "f", "s"),
    "Peas": ("Guisantes", "m", "p"), "Rajmah": ("Alubia roja (rajma)", "f", "s"),
    "Red gram": ("Guandú", "m", "s"), "Ricebean": ("Judía arroz", "f", "s"),
    "Soya bean": ("Soja", "f", "s"), "Agathi leaves": ("Hojas de agati", "f", "p"),
    "Amaranth leaves": ("Hojas de amaranto", "f", "p"), "Amaranth spinosus": ("Amaranto espinoso", "m", "s"),
    "Basella leaves": ("Hojas de espinaca de Malabar", "f", "p"), "Bathua leaves": ("Hojas de cenizo", "f", "p"),
    "Beet greens": ("Hojas de remolacha", "f", "p"), "Betel leaves": ("Hojas de betel", "f", "p"),
    "Brussels sprouts": ("Coles de Bruselas", "f", "p"), "Cabbage": ("Col", "f", "s"),
    "Cauliflower leaves": ("Hojas de coliflor", "f", "p"), "Colocasia leaves": ("Hojas de taro", "f", "p"),
    "Drumstick leaves": ("Hojas de moringa", "f", "p"), "Fenugreek leaves": ("Hojas de fenogreco", "f", "p"),
    "Garden cress": ("Mastuerzo", "m", "s"), "Gogu leaves": ("Hojas de rosella (gongura)", "f", "p"),
    "Knol-Khol": ("Colinabo", "m", "s"), "Knol - Khol": ("Colinabo", "m", "s"), "Lettuce": ("Lechuga", "f", "s"),
    "Mustard leaves": ("Hojas de mostaza", "f", "p"), "Pak Choi leaves": ("Hojas de pak choi", "f", "p"),
    "Parsley": ("Perejil", "m", "s"), "Ponnaganni": ("Ponnaganni", "m", "s"),
    "Pumpkin leaves": ("Hojas de calabaza", "f", "p"), "Radish leaves": ("Hojas de rábano", "f", "p"),
    "Rumex leaves": ("Hojas de acedera", "f", "p"), "Spinach": ("Espinacas", "f", "p"),
    "Tamarind leaves": ("Hojas de tamarindo", "f", "p"), "Ash gourd": ("Calabaza blanca", "f", "s"),
    "Bamboo shoot": ("Brote de bambú", "m", "s"), "Bean scarlet": ("Judía escarlata", "f", "s"),
    "Bitter gourd": ("Melón amargo", "m", "s"), "Bottle gourd": ("Calabaza de peregrino", "f", "s"),
    "Brinjal": ("Berenjena", "f", "s"), "Broad beans": ("Habas", "f", "p"), "Capsicum": ("Pimiento", "m", "s"),
    "Cauliflower": ("Coliflor", "f", "s"), "Celery stalk": ("Tallo de apio", "m", "s"),
    "Cho-cho-marrow": ("Chayote", "m", "s"), "Cluster beans": ("Judías guar", "f", "p"),
    "Colocasia": ("Taro", "m", "s"), "Corn": ("Maíz", "m", "s"), "Cucumber": ("Pepino", "m", "s"),
    "Drumstick": ("Vaina de moringa", "f", "s"), "Field beans": ("Habas", "f", "p"),
    "French beans": ("Judías verdes", "f", "p"), "Jack fruit": ("Yaca", "f", "s"), "Kovai": ("Pepino hiedra", "m", "s"),
    "Ladies finger": ("Okra", "f", "s"), "Mango": ("Mango", "m", "s"), "Onion": ("Cebolla", "f", "s"),
    "Papaya": ("Papaya", "f", "s"), "Parwar": ("Calabaza puntiaguda (parwal)", "f", "s"),
    "Plantain": ("Plátano macho", "m", "s"), "Pumpkin": ("Calabaza", "f", "s"),
    "Ridge gourd": ("Esponja vegetal", "f", "s"), "Snake gourd": ("Calabaza serpiente", "f", "s"),
    "Tinda": ("Calabacín indio (tinda)", "m", "s"), "Tomato": ("Tomate", "m", "s"),
    "Zucchini": ("Calabacín", "m", "s"), "Apple": ("Manzana", "f", "s"), "Apricot": ("Albaricoque", "m", "s"),
    "Avocado fruit": ("Aguacate", "m", "s"), "Bael fruit": ("Bael", "m", "s"), "Banana": ("Plátano", "m", "s"),
    "Black berry": ("Mora", "f", "s"), "Cherries": ("Cerezas", "f", "p"), "Currants": ("Grosellas", "f", "p"),
    "Custard apple": ("Chirimoya", "f", "s"), "Dates": ("Dátiles", "m", "p"), "Fig": ("Higo", "m", "s"),
    "Goosberry": ("Grosella espinosa", "f", "s"), "Grapes": ("Uvas", "f", "p"), "Guava": ("Guayaba", "f", "s"),
    "Jambu fruit": ("Jambolán", "m", "s"), "Karonda fruit": ("Karonda", "f", "s"), "Lemon": ("Limón", "m", "s"),
    "Lime": ("Lima", "f", "s"), "Litchi": ("Lichi", "m", "s"), "Mangosteen": ("Mangostán", "m", "s"),
    "Manila tamarind": ("Guamúchil", "m", "s"), "Musk melon": ("Melón", "m", "s"), "Orange": ("Naranja", "f", "s"),
    "Palm fruit": ("Fruto de palmera", "m", "s"), "Peach": ("Melocotón", "m", "s"), "Pear": ("Pera", "f", "s"),
    "Phalsa": ("Phalsa", "f", "s"), "Pineapple": ("Piña", "f", "s"), "Plum": ("Ciruela", "f", "s"),
    "Pomegranate": ("Granada", "f", "s"), "Pummelo": ("Pomelo", "m", "s"), "Raisins": ("Pasas", "f", "p"),
    "Rambutan": ("Rambután", "m", "s"), "Sapota": ("Zapote", "m", "s"), "Soursop": ("Guanábana", "f", "s"),
    "Star fruit": ("Carambola", "f", "s"), "Strawberry": ("Fresa", "f", "s"), "Tamarind": ("Tamarindo", "m", "s"),
    "Water melon": ("Sandía", "f", "s"), "Wood Apple": ("Manzana de elefante", "f", "s"),
    "Zizyphus": ("Azufaifa", "f", "s"), "Beet root": ("Remolacha", "f", "s"), "Carrot": ("Zanahoria", "f", "s"),
    "Lotus root": ("Raíz de loto", "f", "s"), "Potato": ("Patata", "f", "s"), "Radish": ("Rábano", "m", "s"),
    "Sweet potato": ("Boniato", "m", "s"), "Tapioca": ("Mandioca", "f", "s"),
    "Water Chestnut": ("Castaña de agua", "f", "s"), "Yam": ("Ñame", "m", "s"), "Chillies": ("Guindillas", "f", "p"),
    "Coriander leaves": ("Hojas de cilantro", "f", "p"), "Curry leaves": ("Hojas de curry", "f", "p"),
    "Garlic": ("Ajo", "m", "s"), "Ginger": ("Jengibre", "m", "s"), "Mango ginger": ("Cúrcuma mango", "f", "s"),
    "Mint leaves": ("Hojas de menta", "f", "p"), "Asafoetida": ("Asafétida", "f", "s"),
    "Cardamom": ("Cardamomo", "m", "s"), "Cloves": ("Clavo", "m", "s"),
    "Coriander seeds": ("Semillas de cilantro", "f", "p"), "Cumin seeds": ("Comino", "m", "s"),
    "Fenugreek seeds": ("Semillas de fenogreco", "f", "p"), "Mace": ("Macis", "m", "s"),
    "Nutmeg": ("Nuez moscada", "f", "s"), "Omum": ("Ajwain", "m", "s"), "Pippali": ("Pimienta larga", "f", "s"),
    "Pepper": ("Pimienta", "f", "s"), "Poppy seeds": ("Semillas de amapola", "f", "p"),
    "Turmeric powder": ("Cúrcuma en polvo", "f", "s"), "Almond": ("Almendra", "f", "s"),
    "Arecanut": ("Nuez de areca", "f", "s"), "Cashew nut": ("Anacardo", "m", "s"), "Coconut": ("Coco", "m", "s"),
    "Gingelly seeds": ("Semillas de sésamo", "f", "p"), "Ground nut": ("Cacahuete", "m", "s"),
    "Mustard seeds": ("Semillas de mostaza", "f", "p"), "Linseeds": ("Semillas de lino", "f", "p"),
    "Niger seeds": ("Semillas de níger", "f", "p"), "Pine seed": ("Piñón", "m", "s"),
    "Pistachio nuts": ("Pistachos", "m", "p"), "Safflower seeds": ("Semillas de cártamo", "f", "p"),
    "Sunflower seeds": ("Pipas de girasol", "f", "p"), "Walnut": ("Nuez", "f", "s"), "Jaggery": ("Jaggery", "m", "s"),
    "Sugarcane": ("Caña de azúcar", "f", "s"), "Button mushroom": ("Champiñón", "m", "s"),
    "Chicken mushroom": ("Seta azufre", "f", "s"), "Shiitake mushroom": ("Shiitake", "m", "s"),
    "Oyster mushroom": ("Seta de ostra", "f", "s"), "Toddy": ("Vino de palma", "m", "s"),
    "Coconut Water": ("Agua de coco", "f", "s"), "Milk": ("Leche", "f", "s"), "Paneer": ("Paneer", "m", "s"),
    "Khoa": ("Khoa (leche reducida)", "m", "s"), "Egg": ("Huevo", "m", "s"), "Eggs": ("Huevas", "f", "p"),
    "Chicken": ("Pollo", "m", "s"), "Poultry": ("Ave", "f", "s"), "Country hen": ("Gallina de corral", "f", "s"),
    "Duck": ("Pato", "m", "s"), "Emu": ("Emú", "m", "s"), "Guinea fowl": ("Pintada", "f", "s"),
    "Pigeon": ("Pichón", "m", "s"), "Quail": ("Codorniz", "f", "s"), "Turkey": ("Pavo", "m", "s"),
    "Goat": ("Cabra", "f", "s"), "Sheep": ("Cordero", "m", "s"), "Beef": ("Vaca", "f", "s"),
    "Calf": ("Ternera", "f", "s"), "Mithun": ("Mithun", "m", "s"), "Pork": ("Cerdo", "m", "s"),
    "Hare": ("Liebre", "f", "s"), "Rabbit": ("Conejo", "m", "s"), "Anchovy": ("Anchoa", "f", "s"),
    "Ari fish": ("Pez ari", "m", "s"), "Black snapper": ("Pargo negro", "m", "s"),
    "Bombay duck": ("Pez lagarto de Bombay", "m", "s"), "Cat fish": ("Siluro", "m", "s"),
    "Guitar fish": ("Pez guitarra", "m", "s"), "Kite fish": ("Pez cometa", "m", "s"), "Mackerel": ("Caballa", "f", "s"),
    "Milk fish": ("Sabalote", "m", "s"), "Moon fish": ("Pez luna", "m", "s"), "Mullet": ("Mújol", "m", "s"),
    "Parrot fish": ("Pez loro", "m", "s"), "Piranha": ("Piraña", "f", "s"), "Pomfret": ("Palometa", "f", "s"),
    "Queen fish": ("Pez reina", "m", "s"), "Raai fish": ("Pez raai", "m", "s"), "Ray fish": ("Raya", "f", "s"),
    "Red snapper": ("Pargo rojo", "m", "s"), "Salmon": ("Salmón", "m", "s"), "Sardine": ("Sardina", "f", "s"),
    "Shark": ("Tiburón", "m", "s"), "Silk fish": ("Pez seda", "m", "s"), "Silver carp": ("Carpa plateada", "f", "s"),
    "Sole fish": ("Lenguado", "m", "s"), "Stingray": ("Pastinaca", "f", "s"), "Tilapia": ("Tilapia", "f", "s"),
    "Tuna": ("Atún", "m", "s"), "Whale shark": ("Tiburón ballena", "m", "s"), "Crab": ("Cangrejo", "m", "s"),
    "Mud crab": ("Cangrejo de manglar", "m", "s"), "Lobster": ("Langosta", "f", "s"), "Oyster": ("Ostra", "f", "s"),
    "Tiger prawns": ("Langostinos tigre", "m", "p"), "Tiger Prawns": ("Langostinos tigre", "m", "p"),
    "Prawns": ("Gambas", "f", "p"), "Clam": ("Almeja", "f", "s"), "Octopus": ("Pulpo", "m", "s"),
    "Squid": ("Calamar", "m", "s"), "Freshwater Eel": ("Anguila de río", "f", "s"), "Gold fish": ("Carpín", "m", "s"),
    "Catla": ("Catla", "f", "s"), "Coconut oil": ("Aceite de coco", "m", "s"), "Corn oil": ("Aceite de maíz", "m", "s"),
    "Cotton seed oil": ("Aceite de algodón", "m", "s"), "Gingelly oil": ("Aceite de sésamo", "m", "s"),
    "Groundnut oil": ("Aceite de cacahuete", "m", "s"), "Mustard oil": ("Aceite de mostaza", "m", "s"),
    "Palm oil": ("Aceite de palma", "m", "s"), "Rice bran oil": ("Aceite de salvado de arroz", "m", "s"),
    "Safflower oil": ("Aceite de cártamo", "m", "s"), "Soyabean oil": ("Aceite de soja", "m", "s"),
    "Sunflower oil": ("Aceite de girasol", "m", "s"), "Ghee": ("Ghee (mantequilla clarificada)", "f", "s"),
    "Vanaspati": ("Grasa vegetal hidrogenada (vanaspati)", "f", "s"),
}

# Qualifiers: one form, or the forms (m s, f s, m p, f p) that agree with the head.
def _adj(stem_m, stem_f=None):
    stem_f = stem_f or stem_m
    return (stem_m, stem_f, stem_m + "s", stem_f + "s")

QUALIFIERS = {
    "whole": _adj("entero", "entera"), "green": ("verde", "verde", "verdes", "verdes"),
    "ripe": _adj("maduro", "madura"), "black": _adj("negro", "negra"), "tender": _adj("tierno", "tierna"),
    "raw": _adj("crudo", "cruda"), "brown": ("marrón", "marrón", "marrones", "marrones"),
    "round": _adj("redondo", "redonda"), "red": _adj("rojo", "roja"),
    "small": _adj("pequeño", "pequeña"), "white": _adj("blanco", "blanca"), "fresh": _adj("fresco", "fresca"),
    "dried": _adj("seco", "seca"), "dry": _adj("seco", "seca"), "boiled": _adj("cocido", "cocida"),
    "big": ("grande", "grande", "grandes", "grandes"), "elongate": _adj("alargado", "alargada"),
    "pale green": ("verde pálido",) * 4, "dark green": ("verde oscuro",) * 4, "pale brown": ("marrón claro",) * 4,
    "dark brown": ("marrón oscuro",) * 4, "orange": ("naranja",) * 4, "yellow": ("amarillo", "amarilla",
                                                                                  "amarillos", "amarillas"),
    "local": ("local", "local", "locales", "locales"), "sweet": _adj("dulce", "dulce"),
    "milled": _adj("blanco", "blanca"), "parboiled": _adj("vaporizado", "vaporizada"),
    "refined": _adj("refinado", "refinada"), "atta": ("integral (atta)", "integral (atta)",
                                                       "integrales (atta)", "integrales (atta)"),
    "bulgur": ("bulgur",) * 4, "semolina": ("sémola",) * 4, "vermicelli": ("fideos",) * 4,
    "roasted": _adj("tostado", "tostada"), "dal": ("partido (dal)", "partida (dal)", "partidos (dal)",
                                                   "partidas (dal)"),
    "yellowish": _adj("amarillento", "amarillenta"), "red mix": ("mezcla roja",) * 4,
    "green mix": ("mezcla verde",) * 4, "red and green mix": ("mezcla roja y verde",) * 4,
    "leaves": ("hojas",) * 4, "big (kolkata)": ("grande (Calcuta)",) * 2 + ("grandes (Calcuta)",) * 2,
    "Chinese": _adj("chino", "china"), "collard greens": ("berza",) * 4, "violet": ("morado", "morada",
                                                                                  "morados", "moradas"),
    "jagged": _adj("rugoso", "rugosa"), "teeth ridges": ("crestas dentadas",) * 4,
    "smooth ridges": ("crestas lisas",) * 4, "short": _adj("corto", "corta"), "long": _adj("largo", "larga"),
    "stem": ("tallo",) * 4, "stalk": ("tallo",) * 4, "flower": ("flor",) * 4, "Baby": ("baby",) * 4,
    "broad": ("anchas",) * 4, "lean": ("estrechas",) * 4, "country": ("del país",) * 4,
    "hybrid": _adj("híbrido", "híbrida"), "seed": ("semilla",) * 4, "mature": _adj("maduro", "madura"),
    "cylindrical": ("cilíndrico", "cilíndrica", "cilíndricos", "cilíndricas"),
    "smooth skin": ("piel lisa",) * 4, "brown skin": ("piel marrón",) * 4, "red skin": ("piel roja",) * 4,
    "white skin": ("piel blanca",) * 4, "pink skin": ("piel rosada",) * 4, "Kashmir": ("de Cachemira",) * 4,
    "processed": _adj("procesado", "procesada"), "seeded": ("con pepitas",) * 4,
    "seedless": ("sin pepitas",) * 4, "oval": ("ovalado", "ovalada", "ovalados", "ovaladas"),
    "white flesh": ("pulpa blanca",) * 4, "pink flesh": ("pulpa rosada",) * 4,
    "orange flesh": ("pulpa naranja",) * 4, "yellow flesh": ("pulpa amarilla",) * 4,
    "juice": ("zumo",) * 4, "pulp": ("pulpa",) * 4, "maroon seeds": ("granos granates",) * 4,
    "golden": _adj("dorado", "dorada"), "dark green (sugar baby)": ("verde oscuro (sugar baby)",) * 4,
    "elephant": ("elefante",) * 4, "ordinary": ("común", "común", "comunes", "comunes"),
    "wild": ("silvestre", "silvestre", "silvestres", "silvestres"),
    "all varieties": ("todas las variedades",) * 4, "green - all varieties": ("verdes, todas las variedades",) * 4,
    "big clove": ("diente grande",) * 4, "small clove": ("diente pequeño",) * 4,
    "single clove": ("diente único",) * 4, "red color": ("color rojo",) * 4, "kernal": ("pulpa",) * 4,
    "kernel": ("pulpa",) * 4, "seeds": ("semillas",) * 4, "gray": _adj("gris", "gris"), "cane": ("de caña",) * 4,
    "Buffalo": ("de búfala",) * 4, "Cow": ("de vaca",) * 4, "poultry": ("de granja",) * 4,
    "yolk": ("yema",) * 4, "omlet": ("tortilla",) * 4, "country hen": ("de gallina de corral",) * 4,
    "duck": ("de pato",) * 4, "quial": ("de codorniz",) * 4, "chicken": ("pollo",) * 4,
    "leg": ("muslo",) * 4, "thigh": ("contramuslo",) * 4, "breast": ("pechuga",) * 4, "wing": ("ala",) * 4,
    "skinless": ("sin piel",) * 4, "with skin": ("con piel",) * 4, "liver": ("hígado",) * 4,
    "gizzard": ("molleja",) * 4, "meat": ("carne",) * 4, "shoulder": ("paletilla",) * 4,
    "chops": ("chuletas",) * 4, "legs": ("pierna",) * 4, "brain": ("sesos",) * 4, "tongue": ("lengua",) * 4,
    "lungs": ("pulmón",) * 4, "heart": ("corazón",) * 4, "tripe": ("callos",) * 4, "spleen": ("bazo",) * 4,
    "kidneys": ("riñones",) * 4, "tube (small intestine)": ("intestino delgado",) * 4, "testis": ("criadillas",) * 4,
    "round (leg)": ("redondo (pierna)",) * 4, "ham": ("jamón",) * 4, "stomach": ("estómago",) * 4,
    "snub nose": ("hocico chato",) * 4, "bow head": ("cabeza de arco",) * 4,
    "spotted": ("moteado", "moteada", "moteados", "moteadas"), "hammer head": ("martillo",) * 4,
    "striped": ("listado", "listada", "listados", "listadas"), "sea": ("de mar",) * 4,
    "king size": ("gigante",) * 4, "green shell": ("concha verde",) * 4, "white shell": ("concha blanca",) * 4,
    "ribbed": ("estriada", "estriada", "estriadas", "estriadas"), "hard shell": ("concha dura",) * 4,
    "Cat fish": ("de siluro",) * 4, "montham": ("montham",) * 4, "poovam": ("poovam",) * 4,
    "robusta": ("robusta",) * 4,
}

_FORM = {("m", "s"): 0, ("f", "s"): 1, ("m", "p"): 2, ("f", "p"): 3}


def spanish_name(english):
    """The Spanish name of a food of the tables, at most 45 characters."""
    text = english.strip()
    if text == "Safflower oil (blended)":
        return "Aceite de cártamo (mezcla)"
    numbered = re.fullmatch(r"(Brinjal)-(\d+)", text)
    if numbered:
        return "Berenjena, variedad %s" % numbered.group(2)
    if text == "Brinjal - all varieties":
        return "Berenjena, todas las variedades"
    chili = re.fullmatch(r"Chillies, green-(\d+)", text)
    if chili:
        return "Guindillas verdes, variedad %s" % chili.group(1)
    parts = [p.strip() for p in text.split(",")]
    head = HEADS.get(parts[0])
    if head is None:
        # A local name without a Spanish one (most fish of the tables).
        out = [parts[0]]
        gender, plural = "m", "s"
    else:
        out = [head[0]]
        gender, plural = head[1], head[2]
    for part in parts[1:]:
        forms = QUALIFIERS.get(part)
        if forms is None:
            out.append(part)
        else:
            out.append(forms[_FORM[(gender, plural)]])
    return ", ".join(out)[:45]
