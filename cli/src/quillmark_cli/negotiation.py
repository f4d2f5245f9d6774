"""The weighted lists HTTP's Accept and Accept-Language headers give: each
value with its quality (`q=`; 1 where it is not given, 0 where it cannot be
read), the client's preference first."""


def weighted(header):
    """The values of a header's comma-separated list, best first (those of
    equal quality in the order written), without those of quality 0."""
    ranked = []
    for index, item in enumerate((header or "").split(",")):
        parts = [part.strip() for part in item.split(";")]
        quality = 1.0
        for parameter in parts[1:]:
            if parameter.startswith("q="):
                try:
                    quality = float(parameter[2:])
                except ValueError:
                    quality = 0.0
        if parts[0] and quality > 0:
            ranked.append((-quality, index, parts[0]))
    return [value for _, _, value in sorted(ranked)]
